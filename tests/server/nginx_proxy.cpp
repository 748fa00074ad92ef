#include "nginx_proxy.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace rankd::test {

namespace {

// Debian puts nginx in /usr/sbin, which a user's PATH may lack.
std::string findNginx() {
  for (const char* path : {"/usr/sbin/nginx", "/usr/local/sbin/nginx"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return std::system("command -v nginx >/dev/null 2>&1") == 0 ? "nginx" : "";
}

void replaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::string fillSiteTemplate(const std::string& siteTemplate, const std::string& listen,
                             const std::vector<std::uint16_t>& instances, const std::string& certificate,
                             const std::string& key, const std::string& webRoot) {
  std::string site = readFile(siteTemplate);
  if (site.empty()) return site;
  std::string servers;
  for (std::uint16_t port : instances) servers += "    server 127.0.0.1:" + std::to_string(port) + ";\n";
  if (!servers.empty()) servers.pop_back();
  replaceAll(site, "@INSTANCES@", servers);
  replaceAll(site, "@LISTEN@", listen);
  replaceAll(site, "@SERVER_NAME@", "localhost");
  replaceAll(site, "@CERTIFICATE@", certificate);
  replaceAll(site, "@CERTIFICATE_KEY@", key);
  replaceAll(site, "@WEB_ROOT@", webRoot);
  return site;
}

NginxProxy::NginxProxy(const std::string& siteTemplate, const std::vector<std::uint16_t>& instances,
                       const std::string& webRoot) {
  std::string nginx = findNginx();
  if (nginx.empty()) {
    failure_ = "nginx is not installed (tools/install_deps.sh installs it)";
    return;
  }
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
    failure_ = "openssl is not installed (tools/install_deps.sh installs it)";
    return;
  }
  const std::string& dir = dir_.path();
  std::string makeCertificate = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                                "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                                dir + "/key.pem' -out '" + dir + "/cert.pem' >/dev/null 2>&1";
  if (std::system(makeCertificate.c_str()) != 0) {
    failure_ = "openssl could not make a test certificate";
    return;
  }
  port_ = freePort();
  std::string site = fillSiteTemplate(siteTemplate, "127.0.0.1:" + std::to_string(port_), instances,
                                      dir + "/cert.pem", dir + "/key.pem", webRoot);
  if (site.empty()) {
    failure_ = "cannot read " + siteTemplate;
    return;
  }
  std::ofstream(dir + "/site.conf") << site;
  // What a distribution's nginx.conf holds around its sites, with every file in the test's directory.
  std::ofstream(dir + "/nginx.conf")
      << "daemon off;\nworker_processes 1;\npid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log;\n"
      << "events { worker_connections 256; }\nhttp {\n  access_log off;\n"
      << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
      << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
      << "  scgi_temp_path " << dir << "/scgi;\n  include " << dir << "/site.conf;\n}\n";
  pid_ = fork();
  if (pid_ == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::string errorLog = dir + "/error.log";
    std::string config = dir + "/nginx.conf";
    execlp(nginx.c_str(), "nginx", "-p", dir.c_str(), "-e", errorLog.c_str(), "-c", config.c_str(), nullptr);
    _exit(127);
  }
  for (int attempt = 0; attempt < 500; ++attempt) {
    int fd = connectLoopback(port_);
    if (fd >= 0) {
      close(fd);
      return;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  failure_ = "nginx did not start: " + readFile(dir + "/error.log");
}

NginxProxy::~NginxProxy() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace rankd::test
