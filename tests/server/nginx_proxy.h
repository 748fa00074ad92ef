#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace rankd::test {

/// An nginx of our own on a free loopback port, run from the deployment's site file with a test
/// certificate made for 127.0.0.1, in front of the given instances on 127.0.0.1; stopped with the
/// object.
class NginxProxy {
 public:
  /// `siteTemplate` is the path of the site file with its placeholders; `webRoot` fills a page site's.
  NginxProxy(const std::string& siteTemplate, const std::vector<std::uint16_t>& instances,
             const std::string& webRoot = "");
  ~NginxProxy();
  NginxProxy(const NginxProxy&) = delete;
  NginxProxy& operator=(const NginxProxy&) = delete;

  /// Empty once nginx answers; otherwise why it does not (nginx or openssl missing, or its error log).
  const std::string& failure() const { return failure_; }
  std::uint16_t port() const { return port_; }
  /// The certificate nginx serves, for clients to verify it by.
  std::string certificate() const { return dir_.path() + "/cert.pem"; }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string failure_;
};

/// The site file with its placeholders filled in; the empty string when the template cannot be read.
std::string fillSiteTemplate(const std::string& siteTemplate, const std::string& listen,
                             const std::vector<std::uint16_t>& instances, const std::string& certificate,
                             const std::string& key, const std::string& webRoot = "");

}  // namespace rankd::test
