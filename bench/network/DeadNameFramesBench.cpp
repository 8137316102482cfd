// Whole-process threads and open files while poll slides whose frames wait on names that are never
// answered are flipped: the application runs in a private user and mount namespace whose
// resolv.conf names a name server of this program that reads every query and answers none. Each
// of `--slides` poll slides (default 24) frames `--frames` names of its own (default 32) and is
// left after `--every` seconds (default 0.4). Prints the application's threads and open files
// before the first poll slide and their peaks while the slides flip, then how long one SIGTERM
// takes to end it while the last page's frames still wait.
//
//   cmake --preset bench && cmake --build --preset bench
//   build/bench/bench/velmora_dead_name_frames_bench [--app PATH/Velmora.app] [--slides N] [--frames N]
//                                                     [--every S]
//
// The bundle is copied (executable and Info.plist under an identifier of its own; resources and
// frameworks linked) into a temporary folder with its own settings, state and runtime folders.
// Only the process started here is signalled, by pid.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX does not declare environ in its headers. The inherited environment is read through it to
// build the application's filtered environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A name server on 127.53.0.0/16, port 53 (resolv.conf names no other port), that swallows queries.
class SwallowingResolver {
public:
    // Tries up to 16 addresses. For pid 1000 the first attempt gives host 1000, so the address is
    // 127.53.3.239. The third byte runs from 0 to 255 and the fourth from 1 to 254, never 0 or
    // 255. If the socket cannot be created, no attempt is made and the method returns false.
    bool start() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const auto pid = static_cast<unsigned>(::getpid());
        for (unsigned attempt = 0; fd_ >= 0 && attempt < 16; ++attempt) {
            const unsigned host = (pid + attempt * 7919u) % (254u * 256u);
            address_ = "127.53." + std::to_string(host / 254u) + "." + std::to_string(host % 254u + 1u);
            sockaddr_in bound{};
            bound.sin_family = AF_INET;
            bound.sin_port = htons(53);
            ::inet_pton(AF_INET, address_.c_str(), &bound.sin_addr);
            // The same socket is retried with the next address when bind fails, for example when
            // another run already holds that address.
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0) {
                thread_ = std::thread([this] {
                    char datagram[1500];
                    // poll waits at most 100 ms, so the stop flag is checked at least that often
                    // and the destructor's join waits no longer than that. MSG_DONTWAIT keeps recv
                    // from blocking. Each datagram is counted and never answered.
                    while (!stop_) {
                        pollfd ready{fd_, POLLIN, 0};
                        if (::poll(&ready, 1, 100) > 0 && ::recv(fd_, datagram, sizeof datagram, MSG_DONTWAIT) > 0) ++queries_;
                    }
                });
                return true;
            }
        }
        return false;
    }
    // Stops the thread before closing the socket it reads.
    ~SwallowingResolver() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    const std::string& address() const { return address_; }
    int queries() const { return queries_.load(); }

private:
    int fd_ = -1;
    std::string address_;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

// Counts the entries of a folder, stopping at the first error. A folder that cannot be opened,
// such as the /proc entries of a process that has ended, gives 0.
std::size_t entriesIn(const fs::path& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
    return count;
}

// Builds the desktop scenario as JSON. The slides are "Start", one poll slide per index with notes
// tagged dead0, dead1 and so on, then "End". Each path /deadN is a page with one iframe per frame
// index, each under a host name of its own.
std::string scenario(int slides, int frames, double every) {
    std::ostringstream json;
    json << R"({ "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
  "applications": [ { "type": "powerpoint", "name": "Microsoft PowerPoint", "version": "16.80",
    "presentations": [ { "name": "Deck.pptx", "path": "/Users/me/Deck.pptx", "slides": [ { "notes": "Start" })";
    for (int slide = 0; slide < slides; ++slide) json << R"(, { "notes": "<vlm>dead)" << slide << R"(</vlm>" })";
    json << R"(, { "notes": "End" } ] } ] } ],
  "sites": [ { "origin": "https://slides.velmora.com", "pages": {)";
    for (int slide = 0; slide < slides; ++slide) {
        json << (slide ? "," : "") << "\n    \"/dead" << slide << "\": \"<html><head><title>Dead</title></head><body>";
        for (int frame = 0; frame < frames; ++frame)
            json << "<iframe src=\\\"https://f" << frame << ".s" << slide << ".dead-venue.test/\\\"></iframe>";
        json << "</body></html>\"";
    }
    json << R"( } } ],
  "timeline": [ { "at": 0.5, "action": "startSlideShow", "application": "powerpoint", "slide": 1 })";
    const double first = 2.0;
    // Sends slides+1 right-arrow keys, starting 2.0 s after start and spaced by every. With the
    // defaults there are 25 keys from 2.0 s to 11.6 s: the first enters the first poll slide and
    // the last leaves the final poll slide for "End".
    for (int key = 0; key <= slides; ++key) json << R"(, { "at": )" << first + key * every << R"(, "action": "key", "key": "right" })";
    json << " ] }";
    return json.str();
}

} // namespace

int main(int argc, char** argv) {
    fs::path app = fs::path(VELMORA_BENCH_BUILD_DIR) / "Velmora.app";
    int slides = 24;
    int frames = 32;
    double every = 0.4;
    // Options come in pairs; a trailing option without a value is ignored. atoi and atof give 0
    // for text that is not a number.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--app") app = argv[i + 1];
        else if (option == "--slides") slides = std::atoi(argv[i + 1]);
        else if (option == "--frames") frames = std::atoi(argv[i + 1]);
        else if (option == "--every") every = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    const auto executableName = "velmora_mac_app";
    if (!fs::exists(app / "Contents/MacOS" / executableName)) {
        std::fprintf(stderr, "no application at %s\n", app.c_str());
        return 1;
    }
    SwallowingResolver resolver;
    if (!resolver.start()) {
        std::fprintf(stderr, "cannot bind a name server on 127.53.x.y:53\n");
        return 1;
    }

    char pattern[] = "/tmp/velmora-deadnames-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the folder's name afterwards.
    const fs::path work = ::mkdtemp(pattern);
    const auto contents = work / "Velmora.app/Contents";
    fs::create_directories(contents / "MacOS");
    for (const char* folder : {"runtime", "config", "state"}) fs::create_directories(work / folder);
    // Runtime folder permissions set to 0700, the mode the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    fs::permissions(work / "runtime", fs::perms::owner_all);
    fs::copy_file(app / "Contents/MacOS" / executableName, contents / "MacOS" / executableName);
    // The frameworks and resources are symlinked to the real bundle's folders rather than copied.
    // Only the executable and Info.plist are copies.
    fs::create_directory_symlink(fs::canonical(app / "Contents/Frameworks"), contents / "Frameworks");
    fs::create_directory_symlink(fs::canonical(app / "Contents/Resources"), contents / "Resources");
    {
        std::ifstream in(app / "Contents/Info.plist");
        std::stringstream text;
        text << in.rdbuf();
        // Appends a suffix to the identifier string. For example, "<string>x.y" becomes
        // "<string>x.y.deadnames4242" for pid 4242, so the copy keeps settings and instance checks
        // apart from the installed application.
        const auto plist = std::regex_replace(text.str(), std::regex("(<key>CFBundleIdentifier</key>\\s*<string>[^<]*)"),
                                              "$1.deadnames" + std::to_string(::getpid()));
        std::ofstream(contents / "Info.plist") << plist;
    }
    // Every lookup goes to the swallowing server. A 30 s timeout with one attempt keeps each
    // lookup waiting far longer than the run lasts.
    std::ofstream(work / "resolv.conf") << "nameserver " << resolver.address() << "\noptions timeout:30 attempts:1\n";
    std::ofstream(work / "scenario.json") << scenario(slides, frames, every);

    const std::string executable = (contents / "MacOS" / executableName).string();
    const std::string resolvConf = (work / "resolv.conf").string();
    // unshare maps the user to root in a new user namespace, which allows the bind mount in the
    // new mount namespace. sh -c takes resolv.conf as $0 and the executable and its flag as $@.
    // Neither unshare, without --fork, nor the shell's exec starts a new process, so pid ends up
    // being the application's.
    std::vector<std::string> arguments = {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "--", "/bin/sh", "-c",
                                          "mount --bind \"$0\" /etc/resolv.conf && exec \"$@\"", resolvConf, executable,
                                          "--skipApplicationFolderCheck"};
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (work / "config").string(),
                                            "XDG_STATE_HOME=" + (work / "state").string(),
                                            "XDG_RUNTIME_DIR=" + (work / "runtime").string(),
                                            "VELMORA_DESKTOP=" + (work / "scenario.json").string()};
    // Inherited entries are kept except those starting with XDG_ or VELMORA_, which would override
    // the folders and scenario set above; VELMORA_LOG_LEVEL is still passed through.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("XDG_", 0) != 0 && (text.rfind("VELMORA_", 0) != 0 || text.rfind("VELMORA_LOG_LEVEL=", 0) == 0))
            environment.push_back(text);
    }
    std::vector<char*> argvPointers, envPointers;
    for (auto& argument : arguments) argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);
    for (auto& entry : environment) envPointers.push_back(entry.data());
    envPointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The application's stdout and stderr go to files in the work folder, created with mode 0600.
    posix_spawn_file_actions_addopen(&actions, 1, (work / "trace.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (work / "app.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argvPointers[0] must be a full path.
    if (posix_spawn(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(), envPointers.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argvPointers[0]);
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);

    // The first poll slide comes 2 s after start (see the timeline); what runs before is the baseline.
    const auto started = Clock::now();
    const auto task = fs::path("/proc") / std::to_string(pid) / "task";
    const auto fds = fs::path("/proc") / std::to_string(pid) / "fd";
    // The baseline is the largest count seen between 1.0 s and 1.9 s, before the first key at 2.0
    // s. The peaks cover the whole run, including the time after SIGTERM.
    std::size_t baseThreads = 0, baseFiles = 0, peakThreads = 0, peakFiles = 0;
    int status = 0;
    // One SIGTERM a second after the last flip, while the last page's frames still wait on names.
    const auto quitAt = std::chrono::duration<double>(2.0 + (slides + 1) * every + 1);
    const auto limit = quitAt + std::chrono::seconds(20);
    bool ended = false;
    bool signalled = false;
    Clock::time_point quitStarted;
    double quitSeconds = 0;
    while (Clock::now() - started < limit) {
        // Checks for exit without blocking. The quit time is only reported when SIGTERM was sent,
        // since quitStarted is set only then.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            quitSeconds = std::chrono::duration<double>(Clock::now() - quitStarted).count();
            break;
        }
        if (!signalled && Clock::now() - started >= quitAt) {
            signalled = true;
            quitStarted = Clock::now();
            ::kill(pid, SIGTERM);
        }
        // The entries of /proc/pid/task are the process's threads and those of /proc/pid/fd its
        // open file descriptors, sampled about every 10 ms.
        const auto threads = entriesIn(task);
        const auto files = entriesIn(fds);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (seconds > 1.0 && seconds < 1.9) {
            baseThreads = std::max(baseThreads, threads);
            baseFiles = std::max(baseFiles, files);
        }
        peakThreads = std::max(peakThreads, threads);
        peakFiles = std::max(peakFiles, files);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double lasted = std::chrono::duration<double>(Clock::now() - started).count();
    // A process still running at the limit is killed and then reaped with a blocking wait, so it
    // does not linger once this program exits.
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::printf("%d poll slides flipped every %.2f s, %d dead names framed on each (%d queries swallowed)\n", slides, every,
                frames, resolver.queries());
    std::printf("threads: %zu before the first poll slide, peak %zu\n", baseThreads, peakThreads);
    std::printf("open files: %zu before the first poll slide, peak %zu\n", baseFiles, peakFiles);
    // The exit status is reported only when the process ended after this program's SIGTERM.
    // Otherwise the line tells whether it ended on its own or was killed at the limit.
    if (ended && signalled)
        std::printf("quit: one SIGTERM while the frames wait ended the application in %.3f s (%s)\n", quitSeconds,
                    WIFEXITED(status) ? ("exit " + std::to_string(WEXITSTATUS(status))).c_str() : "killed by a signal");
    else
        std::printf("application %s after %.1f s without its quit\n", ended ? "ended" : "killed", lasted);
    // With KEEP set in the environment, the work folder stays so that trace.txt, app.stderr and
    // the scenario can be read afterwards.
    if (!std::getenv("KEEP")) fs::remove_all(work);
    else std::printf("kept %s\n", work.c_str());
    return 0;
}
