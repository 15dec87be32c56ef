// Drives an interactive program through a terminal with tmux, as a person
// at the keyboard: it runs in a tmux server of its own (its own socket) on
// a window of a fixed size, keys are typed with send-keys, and the screen is
// read back with capture-pane. Waits poll for a condition, never sleep for a
// fixed time. Ending it ends the program in the terminal and every job that
// program started, also one that ignores or hangs on the hang-up signal.
//
//   testsupport::TmuxShell shell(dir, {"bash", "--rcfile", rc, "-i"}, environment);
//   ASSERT_TRUE(shell.waitForScreen([](const std::string& s) { return s.find("$ ") != s.npos; }));
//   shell.type("morvessa item Ro");
//   shell.keys({"Tab"});
#pragma once

#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RunningProcesses.hpp"
#include "Subprocess.hpp"
#include "Waiting.hpp"

namespace testsupport {

class TmuxShell {
public:
    // Starts `command` in a clean environment holding only `environment`,
    // in `workingDirectory`, on a window of `columns` by `rows`. The tmux
    // server's socket is made anew in `directory`.
    TmuxShell(const std::filesystem::path& directory, const std::filesystem::path& workingDirectory,
              const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
              unsigned columns = 100, unsigned rows = 40)
        : directory_(directory) {
        char pattern[] = "tmux-XXXXXX";
        std::string name = (directory / pattern).string();
        if (::mkdtemp(name.data()) != nullptr) socket_ = name + "/socket";
        std::vector<std::string> arguments = {"-f", "/dev/null", "new-session", "-d", "-s", "shell",
                                              "-x", std::to_string(columns), "-y", std::to_string(rows),
                                              "-c", workingDirectory.string(), "--", "/usr/bin/env", "-i"};
        for (const auto& [name, value] : environment) arguments.push_back(name + "=" + value);
        arguments.insert(arguments.end(), command.begin(), command.end());
        started_ = tmux(arguments).status == 0;
        if (!started_) return;
        // The window stays when the program ends, so that its last screen can be read.
        tmux({"set-option", "-t", "shell", "remain-on-exit", "on"});
        server_ = number(tmux({"display-message", "-p", "-t", "shell", "#{pid}"}).out);
        program_ = number(tmux({"display-message", "-p", "-t", "shell", "#{pane_pid}"}).out);
    }

    // The terminal goes as a closed window goes: the program gets the hang-up
    // signal. The server is left to end by itself first: as it closes a
    // window it runs a helper that takes the terminal out of the login
    // records, and waits for it; killed in that wait, it would leave the
    // helper behind. Whatever is still running after that (the program hung
    // on the hang-up, a job it started, a helper of the server's) is killed,
    // and all of it is waited for.
    ~TmuxShell() {
        tmux({"kill-server"});
        if (server_ > 0) endProcesses({server_}, 0, std::chrono::minutes(1));
        endAllFound([this] {
            std::vector<pid_t> left = program_ > 0 ? processesInSession(program_) : std::vector<pid_t>{};
            if (server_ > 0) {
                // The server leads a session of its own, which its helpers share.
                const std::vector<pid_t> server = processesInSession(server_);
                left.insert(left.end(), server.begin(), server.end());
            }
            return left;
        });
    }

    TmuxShell(const TmuxShell&) = delete;
    TmuxShell& operator=(const TmuxShell&) = delete;

    bool started() const { return started_; }

    // Types `text` as it stands (no key names).
    void type(const std::string& text) const { tmux({"send-keys", "-t", "shell", "-l", "--", text}); }

    // Presses keys by their tmux names ("Tab", "Enter", "Left", "C-x").
    void keys(const std::vector<std::string>& names) const {
        std::vector<std::string> arguments = {"send-keys", "-t", "shell"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        tmux(arguments);
    }

    // The visible screen, one line feed after each row, wrapped rows joined,
    // trailing blanks dropped.
    std::string screen() const { return tmux({"capture-pane", "-p", "-J", "-t", "shell"}).out; }

    // The title that the program last gave its terminal. tmux reads the
    // program's output in order: once the title is there, so is everything
    // written before it.
    std::string title() const { return withoutLineFeed(tmux({"display-message", "-p", "-t", "shell", "#{pane_title}"}).out); }

    // Gives the terminal a title, as the program in it could.
    void setTitle(const std::string& text) const { tmux({"select-pane", "-t", "shell", "-T", text}); }

    // Whether the program in the terminal has ended. Read from /proc where
    // the program is known: waits poll it, and a tmux command is a process.
    bool ended() const {
        if (program_ <= 0) return withoutLineFeed(tmux({"display-message", "-p", "-t", "shell", "#{pane_dead}"}).out) == "1";
        const ProcessEntry program = processEntry(program_);
        return program.pid == 0 || program.ended();
    }

    // Polls the screen until `done` holds for it (true) or the time is up
    // (false). The time only catches a hang.
    bool waitForScreen(const std::function<bool(const std::string&)>& done,
                       std::chrono::milliseconds limit = std::chrono::minutes(5)) const {
        return waitFor([&] { return done(screen()); }, limit);
    }

    // Polls until `done` holds (true) or the time is up (false).
    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(5)) {
        return waitUntil(done, limit);
    }

private:
    static std::string withoutLineFeed(std::string text) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    static pid_t number(const std::string& text) {
        pid_t value = -1;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

    ProcessResult tmux(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"-S", socket_});
        ProcessOptions options;
        options.cleanEnvironment = true;
        options.environment = {{"PATH", "/usr/bin:/bin"}, {"TMUX_TMPDIR", directory_.string()}};
        return runProcess("/usr/bin/tmux", arguments, options);
    }

    std::string socket_;
    std::filesystem::path directory_;
    bool started_ = false;
    pid_t server_ = -1;   // the tmux server
    pid_t program_ = -1;  // the program in the terminal, leader of its session
};

}  // namespace testsupport
