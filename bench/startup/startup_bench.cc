// Start-up of kestrune against a bare web-view window (bare_window), under a
// virtual display of its own. The two programs take turns, several runs each;
// every run is timed from just before the program is started to
//   - its first top-level window being mapped (seen on the display), and
//   - kestrune's answered game list ("Loaded N lottery types" on standard
//     error) or the bare window's "load-finished".
// Prints the medians and kestrune's ratio to the bare window for both.
//
//   startup_bench [--runs N] [--kestrune PROGRAM --page FOLDER]
//
// --kestrune and --page compare another build: its program and the page
// folder that program embeds, which the bare window then loads.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testing/virtual_display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunDeadline = std::chrono::seconds(60);
constexpr int kWarmUpRuns = 1;

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::string cwd;
  std::regex done;  // the line that ends a run
};

struct Run {
  double mapped = 0;  // seconds from start
  double done = 0;
};

[[noreturn]] void die(const std::string& message) {
  fmt::print(stderr, "startup_bench: {}\n", message);
  std::exit(1);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return fmt::format("{} {} {}", one, five, fifteen);
}

// Ends the program's whole process group (the web view's helper processes
// included) and waits until nothing of it is left.
void end_group(pid_t group) {
  kill(-group, SIGKILL);
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    if (kill(-group, 0) != 0 && errno == ESRCH) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// First MapNotify of a top-level window that is not override-redirect.
std::optional<double> mapped_event(Display* display, Clock::time_point start) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect) return seconds_since(start);
  }
  return std::nullopt;
}

Run run_once(const Program& program, const std::string& display_name, Display* display) {
  XSync(display, True);  // drop what earlier runs left
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) die("pipe failed");
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    if (chdir(program.cwd.c_str()) != 0) _exit(126);
    setenv("DISPLAY", display_name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv;
    for (const auto& arg : program.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(fds[1]);

  Run run;
  bool mapped = false;
  bool done = false;
  std::string pending;
  pollfd watched[2] = {{.fd = fds[0], .events = POLLIN, .revents = 0},
                       {.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0}};
  while (!(mapped && done)) {
    if (Clock::now() - start > kRunDeadline) {
      end_group(pid);
      die(fmt::format("{} did not finish within {} s; its output:\n{}", program.name, kRunDeadline.count(), pending));
    }
    if (!mapped) {
      if (auto at = mapped_event(display, start)) {
        run.mapped = *at;
        mapped = true;
        continue;
      }
    }
    // Once mapped, the display is no longer watched: its later events would wake us for nothing.
    if (poll(watched, mapped ? 1 : 2, 100) < 0 && errno != EINTR) die("poll failed");
    if (watched[0].revents & (POLLIN | POLLHUP)) {
      char buffer[4096];
      ssize_t got = read(fds[0], buffer, sizeof buffer);
      double at = seconds_since(start);
      if (got <= 0) {
        end_group(pid);
        die(fmt::format("{} ended before it was done; its output:\n{}", program.name, pending));
      }
      pending.append(buffer, static_cast<std::size_t>(got));
      if (!done && std::regex_search(pending, program.done)) {
        run.done = at;
        done = true;
      }
    }
  }
  end_group(pid);
  close(fds[0]);
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string list(const std::vector<double>& values) {
  std::string text;
  for (double value : values) text += fmt::format(" {:.3f}", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  std::string kestrune_program = KESTRUNE_PROGRAM;
  std::string page = TALLYVANE_PAGE_DIST;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--kestrune" && i + 1 < argc) {
      kestrune_program = argv[++i];
    } else if (arg == "--page" && i + 1 < argc) {
      page = argv[++i];
    } else {
      die("usage: startup_bench [--runs N] [--kestrune PROGRAM --page FOLDER]");
    }
  }
  if (runs < 1) die("--runs needs a positive count");

  std::filesystem::path data_db = TALLYVANE_DATA_DB;
  if (!std::filesystem::exists(data_db)) die(fmt::format("{} is missing; scripts/setup prepares it", data_db.string()));
  // The web view's helpers are reparented to us, so their group can be reaped.
  prctl(PR_SET_CHILD_SUBREAPER, 1);

  const Program bare{.name = "bare window",
                     .argv = {BARE_WINDOW_PROGRAM, page},
                     .cwd = data_db.parent_path().string(),
                     .done = std::regex("(^|\n)load-finished\n")};
  const Program kestrune{.name = "kestrune",
                         .argv = {kestrune_program},
                         .cwd = data_db.parent_path().string(),
                         .done = std::regex("(^|\n)Loaded [0-9]+ lottery types\n")};

  auto virtual_display = tallyvane::test_support::VirtualDisplay::start();
  if (!virtual_display) die(virtual_display.error());
  Display* display = XOpenDisplay(virtual_display->name().c_str());
  if (display == nullptr) die(fmt::format("cannot open the display {}", virtual_display->name()));
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

  fmt::print("start-up under Xvfb {}, {} runs each, alternating (load average {})\n", virtual_display->name(), runs,
             load_average());
  for (int i = 0; i < kWarmUpRuns; ++i) {
    run_once(bare, virtual_display->name(), display);
    run_once(kestrune, virtual_display->name(), display);
  }
  std::vector<double> bare_mapped, bare_done, kestrune_mapped, kestrune_done;
  for (int i = 0; i < runs; ++i) {
    // Who goes first alternates too, so neither always follows the other.
    for (int turn = 0; turn < 2; ++turn) {
      bool bare_turn = (turn == 0) == (i % 2 == 0);
      Run run = run_once(bare_turn ? bare : kestrune, virtual_display->name(), display);
      (bare_turn ? bare_mapped : kestrune_mapped).push_back(run.mapped);
      (bare_turn ? bare_done : kestrune_done).push_back(run.done);
    }
  }
  XCloseDisplay(display);

  fmt::print("  bare window mapped        {}\n", list(bare_mapped));
  fmt::print("  kestrune    mapped        {}\n", list(kestrune_mapped));
  fmt::print("  bare window load-finished {}\n", list(bare_done));
  fmt::print("  kestrune    game list     {}\n", list(kestrune_done));
  double bare_map = median(bare_mapped), ours_map = median(kestrune_mapped);
  double bare_end = median(bare_done), ours_end = median(kestrune_done);
  fmt::print("window mapped:  kestrune {:.3f} s, bare window {:.3f} s, ratio {:.2f}\n", ours_map, bare_map,
             ours_map / bare_map);
  fmt::print("ready:          kestrune {:.3f} s (game list), bare window {:.3f} s (load-finished), ratio {:.2f}\n",
             ours_end, bare_end, ours_end / bare_end);
  fmt::print("load average after: {}\n", load_average());
  return 0;
}
