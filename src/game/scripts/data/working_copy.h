#pragma once
// Making the player's working copy of the game database from the shipped seed.

#include <filesystem>

#include "game/scripts/data/database.h"

namespace quobs {

/// Makes `working` from `seed`: logs "File found: " / "File does not exist: " for each;
/// keeps a working copy that checkGameDatabase accepts (Found); moves one it rejects
/// aside as "<name>.corrupt-<UTC time>" (its rollback journal too) and copies the seed
/// (Copied); copies the seed when there is none (Copied). The copy is written beside
/// `working`, flushed to disk and renamed into place, so a kill never leaves half a file.
/// Copy failures log "writeFileName open error!", "read error!" or "write error!" (Failed).
/// A missing seed copies nothing (None).
CopyResult makeWorkingCopy(const std::filesystem::path& seed,
                           const std::filesystem::path& working, const LogSink& log);

}  // namespace quobs
