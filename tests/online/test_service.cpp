/*
 * Runs a Python test server as a child process and gives the online tests its ports, certificate
 * paths and request log. The constructor wires pipes to the child's stdin and stdout, passes it
 * the directory held in dir_, and waits for one JSON line describing the server. Tests write files
 * under that directory's "cat" and "files" folders and read the log back, one JSON object per
 * line. The destructor ends the server by closing its stdin.
 */
#include "test_service.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmar::online::test {

namespace fs = std::filesystem;

TestService::TestService() {
    std::string script = VELMAR_ONLINE_SERVER;
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    // In the child the pipe ends become stdin and stdout and every original descriptor is closed,
    // so the parent's write end is the only one left and closing it gives the server end of file;
    // exit status 127 marks a failed exec.
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        std::string work = dir_.path().string();
        ::execlp("python3", "python3", script.c_str(), work.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdinFd_ = in[1];
    // The first line tells the ports; give up after 20 s.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        // The wait is recomputed from one fixed deadline, so partial reads never stretch the total
        // past 20 s; after 19.5 s, poll gets 500 ms.
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        // A timeout, poll error, end of file or read error all just leave the loop; the newline
        // check after it turns any of them into the start failure, and only the text before the
        // first newline is parsed.
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            break;
        char buf[512];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (line.find('\n') == std::string::npos)
        throw std::runtime_error("the test service did not start");
    auto info = nlohmann::json::parse(line.substr(0, line.find('\n')));
    https_ = info["https"];
    http_ = info["http"];
    proxy_ = info["proxy"];
    ca_ = info["ca"];
    otherCa_ = info["other_ca"];
    wirePath_ = info["wire"];
}

TestService::~TestService() {
    if (stdinFd_ >= 0)
        ::close(stdinFd_); // the service ends when its stdin closes
    if (pid_ > 0) {
        // 100 polls 20 ms apart give the server about 2 s to exit before it is killed and reaped
        // with a blocking wait.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string TestService::host() const {
    return "127.0.0.1:" + std::to_string(https_);
}

std::string TestService::http(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(http_) + path;
}

void TestService::putCatalogue(const std::string& name, const std::string& bytes) const {
    dir_.write(fs::path("cat") / name, bytes);
}

void TestService::putFile(const std::string& name, const std::string& bytes) const {
    dir_.write(fs::path("files") / name, bytes);
}

// Reads the whole log again on each call; blank lines are skipped, and a log that does not exist
// yields an empty list.
std::vector<nlohmann::json> TestService::wire() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(wirePath_);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> TestService::wireFor(const std::string& part) const {
    std::vector<nlohmann::json> out;
    for (auto& j : wire())
        if (j["path"].get<std::string>().find(part) != std::string::npos)
            out.push_back(j);
    return out;
}

void TestService::clearWire() const {
    std::error_code ec;
    // The error_code overload makes a missing log not an error.
    fs::remove(wirePath_, ec);
}

} // namespace velmar::online::test
