#pragma once
// Whole-file reads and crash-safe writes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The whole file as bytes; nullopt and *error when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error = nullptr);

/// Replaces the file with `data` so that a crash leaves either the old or the new content:
/// writes a temporary file beside it, fsyncs it, renames it over the target and fsyncs the
/// directory, then tells the documents store (documentsChanged). False and *error on failure (the
/// old file is untouched).
bool writeFileAtomic(const std::filesystem::path& path, std::string_view data,
                     std::string* error = nullptr);

/// Appends one line (a newline is added) and flushes; false and *error on failure.
bool appendLine(const std::filesystem::path& path, std::string_view line, std::string* error = nullptr);

}  // namespace engine
