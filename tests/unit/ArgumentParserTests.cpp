// The argument parser against a small command tree of its own: reading words
// into values, built-in options, the texts it generates, and how errors from
// a command's validation step and run are reported.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "ArgumentParser/CommandLineReader.hpp"
#include "ArgumentParser/DescribedError.hpp"
#include "ArgumentParser/Entry.hpp"
#include "ArgumentParser/ExitCode.hpp"
#include "ArgumentParser/HelpScreen.hpp"
#include "ArgumentParser/NearMatch.hpp"
#include "ArgumentParser/TextWrapping.hpp"
#include "ArgumentParser/ValidationError.hpp"

namespace {

using namespace argparse;

// record() stores each run's parsed values here; runBehaviour, set by execute() below, chooses
// which exception record() then throws, and an empty one lets the run return normally.
ParsedValues lastValues;
std::string runBehaviour;

// An error whose what() text is written for the user; the errors test expects execute() to print
// it, unlike the text of a std::runtime_error.
struct Described : DescribedError {
    const char* what() const noexcept override { return "It went wrong, and this says how."; }
};

// The run of both subcommands: it keeps the values before throwing, so they are recorded even on
// failure, and each runBehaviour value drives one error path of execute().
void record(const ParsedValues& values) {
    lastValues = values;
    if (runBehaviour == "validation") throw ValidationError("Bad from run.");
    if (runBehaviour == "exit") throw ExitCode{7};
    // Stands for a library's own message, which execute() is expected to replace with a generic
    // internal error.
    if (runBehaviour == "other") throw std::runtime_error("[library.error.316] invalid byte: '\xFF'");
    if (runBehaviour == "described") throw Described{};
    // A failed system call: execute() is expected to show the given text followed by the system's
    // description of the error code.
    if (runBehaviour == "system") throw std::system_error(ENOENT, std::generic_category(), "Can't open x");
    if (runBehaviour == "thrown value") throw 42;
    if (runBehaviour == "memory") throw std::bad_alloc();
}

// Builds the command tree once in a function-local static, so every test reads the same
// declarations and the command pointers in a ParseOutcome's path stay valid after read() returns.
const CommandDeclaration& tree() {
    static const CommandDeclaration root = [] {
        CommandDeclaration copy;
        copy.name = "copy";
        copy.abstract = "Copy things.";
        // copy declares one argument of each kind the tests need, and the usage line and help
        // screen list them in this declared order.
        copy.arguments = {
            positional("source", "Where from."),
            positional("destination", "").makeOptional(),
            flag("force", "Overwrite.").named({{Name::Kind::shortName, "f"}, {Name::Kind::longName, "force"}}),
            option("count", "How many.").named({{Name::Kind::shortName, "n"}, {Name::Kind::longName, "count"}}),
            option("tag", "A tag.").makeOptional().makeRepeating(),
            flag("verbose", "Talk.").named({{Name::Kind::longWithSingleDash, "verbose"}}),
            option("mode", "How.")
                .makeOptional()
                .defaultValue("fast")
                .allowing({{"fast", "Quickly."}, {"safe", "Carefully."}, {"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}),
        };
        // Runs on the parsed values before run; a source of "bad" fails here, letting the tests
        // tell a validation error from one thrown by run.
        copy.validate = [](const ParsedValues& v) {
            if (v.positional("source") == "bad") throw ValidationError("Bad from validation.");
        };
        // Both subcommands share record(), so runBehaviour decides their outcome.
        copy.run = record;

        CommandDeclaration exec;
        exec.name = "exec";
        exec.abstract = "Run after --.";
        // exec's command positional takes only words after "--", and keepingBytes() makes both
        // arguments hold the words as typed rather than as repaired text.
        exec.arguments = {
            option("envFiles", "Files.").longName("env-file").makeOptional().makeRepeating().keepingBytes(),
            positional("command", "The command.").makeOptional().makeRepeating().afterTerminator().keepingBytes(),
        };
        exec.run = record;

        // The root has no run, only subcommands and a version; the version text is what makes
        // --version exist, including under copy and exec.
        CommandDeclaration root;
        root.name = "tool";
        root.abstract = "A test tool.";
        root.version = "1.0";
        root.subcommands = {copy, exec};
        return root;
    }();
    return root;
}

// Every variable reads as unset, so the real environment cannot change any result.
std::optional<std::string> noEnvironment(const std::string&) { return std::nullopt; }

// Parses against the shared tree; the words start after the program name, so the first is normally
// a subcommand name.
ParseOutcome read(std::vector<std::string> words) { return readCommandLine(tree(), words, noEnvironment); }

TEST(ArgumentParser, ReadsValuesIntoTheAccessor) {
    // Short names group: -fn sets force and takes the next word, 3, as count; options may sit
    // between and after the positionals, which fill source and then destination in order.
    auto o = read({"copy", "-fn", "3", "src", "--tag", "a", "--tag=b", "-verbose", "dst", "--count", "4"});
    ASSERT_EQ(o.kind, ParseOutcome::Kind::run) << o.error.message;
    EXPECT_EQ(o.path.back()->name, "copy");
    EXPECT_TRUE(o.values.flag("force"));
    EXPECT_TRUE(o.values.flag("verbose"));
    EXPECT_EQ(o.values.option("count"), "4");  // the last one given
    EXPECT_EQ(o.values.all("tag"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.values.positional("source"), "src");
    EXPECT_EQ(o.values.optionalPositional("destination"), "dst");
    // mode has a default of fast, yet option() gives nullopt when it was not typed; the default
    // shows only in help.
    EXPECT_EQ(o.values.option("mode"), std::nullopt);
    // Reading a name the command never declared is a programming error, not an absent flag.
    EXPECT_THROW(o.values.flag("undeclared"), std::logic_error);
}

// Words are read as text with U+FFFD for each ill-formed sequence, whether
// they come before or after "--"; only an argument that keeps bytes gets
// them as typed.
TEST(ArgumentParser, WordsAreTextOnEitherSideOfTheTerminatorUnlessKeptAsBytes) {
    const std::string replacement = "\xEF\xBF\xBD";
    // The same ill-formed byte in source gives the same repaired text with and without "--" before
    // it.
    for (const auto& words : {std::vector<std::string>{"copy", "-n", "1", "s\xFF"},
                              std::vector<std::string>{"copy", "-n", "1", "--", "s\xFF"}}) {
        auto o = read(words);
        ASSERT_EQ(o.kind, ParseOutcome::Kind::run) << o.error.message;
        EXPECT_EQ(o.values.positional("source"), "s" + replacement);
    }
    // Ill-formed input in an option value is repaired whether the value follows "=" or comes as
    // the next word, and each incomplete sequence becomes a single replacement.
    auto counted = read({"copy", "--count=\xC3", "--tag", "\xE2\x82", "src"});
    ASSERT_EQ(counted.kind, ParseOutcome::Kind::run) << counted.error.message;
    EXPECT_EQ(counted.values.option("count"), replacement);
    EXPECT_EQ(counted.values.all("tag"), std::vector<std::string>{replacement});

    // Error messages quote the repaired word rather than the raw bytes, whether the word is extra
    // after "--", extra without it, or part of an unknown option's name.
    EXPECT_EQ(read({"copy", "-n", "1", "a", "b", "--", "\xFF"}).error.message,
              "Unexpected argument '" + replacement + "'");
    EXPECT_EQ(read({"copy", "-n", "1", "a", "b", "\xFF"}).error.message, "Unexpected argument '" + replacement + "'");
    EXPECT_EQ(read({"copy", "-n", "1", "a", "--\xFF"}).error.message.rfind("Unknown option '--" + replacement + "'", 0),
              0u);

    // With keepingBytes() the env files and command words keep their bytes, while
    // afterTerminator() still gives the repaired text of the same words.
    auto kept = read({"exec", "--env-file", "a\xFF", "--env-file=b\xFE", "--", "x\xFF", "--\xC3"});
    ASSERT_EQ(kept.kind, ParseOutcome::Kind::run) << kept.error.message;
    EXPECT_EQ(kept.values.all("envFiles"), (std::vector<std::string>{"a\xFF", "b\xFE"}));
    EXPECT_EQ(kept.values.all("command"), (std::vector<std::string>{"x\xFF", "--\xC3"}));
    EXPECT_EQ(kept.values.afterTerminator(), (std::vector<std::string>{"x" + replacement, "--" + replacement}));
}

TEST(ArgumentParser, WordsAfterTheTerminatorBelongToTheCommand) {
    // After "--" even the built-in options and a second "--" are plain words; none of them
    // triggers help, version or completion.
    auto o = read({"exec", "--env-file", "a", "--", "-h", "--help", "--version", "--generate-completion-script",
                   "--experimental-dump-help", "--", "x"});
    ASSERT_EQ(o.kind, ParseOutcome::Kind::run) << o.error.message;
    const std::vector<std::string> after{"-h", "--help", "--version", "--generate-completion-script",
                                         "--experimental-dump-help", "--", "x"};
    EXPECT_EQ(o.values.all("command"), after);
    EXPECT_EQ(o.values.afterTerminator(), after);
    EXPECT_EQ(o.values.all("envFiles"), std::vector<std::string>{"a"});
    // Words before "--" are not the command's.
    EXPECT_EQ(read({"exec", "ls", "--", "x"}).error.message, "Unexpected argument 'ls'");
    // An ordinary positional argument takes a word after "--" as a value.
    auto dash = read({"copy", "-n", "1", "--", "-weird"});
    ASSERT_EQ(dash.kind, ParseOutcome::Kind::run) << dash.error.message;
    EXPECT_EQ(dash.values.positional("source"), "-weird");
}

TEST(ArgumentParser, TheNextValueNamesTheSubcommand) {
    // Option words before the subcommand's name are passed over and read by it.
    auto o = read({"--force", "copy", "-n", "1", "src"});
    ASSERT_EQ(o.kind, ParseOutcome::Kind::run) << o.error.message;
    EXPECT_EQ(o.path.back()->name, "copy");
    EXPECT_TRUE(o.values.flag("force"));
    // Only the next value counts: a later one naming a subcommand does not.
    auto extra = read({"x", "copy"});
    EXPECT_EQ(extra.kind, ParseOutcome::Kind::error);
    // No subcommand was chosen, so the path holds only the root and both words count as unexpected
    // positionals.
    EXPECT_EQ(extra.path.size(), 1u);
    EXPECT_EQ(extra.error.message, "2 unexpected arguments: 'x', 'copy'");
    // An option's value is a value too.
    EXPECT_EQ(read({"--count", "3", "copy"}).error.message, "Unknown option '--count'");
}

TEST(ArgumentParser, BuiltInOptions) {
    // copy has no version of its own; --version there gives the root's "1.0".
    EXPECT_EQ(read({"copy", "--version"}).kind, ParseOutcome::Kind::version);
    EXPECT_EQ(read({"copy", "--version"}).text, "1.0");
    EXPECT_EQ(read({"copy", "--help-hidden"}).kind, ParseOutcome::Kind::help);
    EXPECT_EQ(read({"exec", "--experimental-dump-help"}).kind, ParseOutcome::Kind::dump);
    // With both asked for, help is the outcome even though --version is also present.
    EXPECT_EQ(read({"copy", "--help", "--version"}).kind, ParseOutcome::Kind::help);
    // The help word followed by a subcommand name puts that subcommand at the end of the path.
    EXPECT_EQ(read({"help", "exec"}).path.back()->name, "exec");
    // ---completion with its "--" separator is the call-back the completion scripts make; here
    // only the outcome kind is checked.
    EXPECT_EQ(read({"---completion", "--"}).kind, ParseOutcome::Kind::completionCallback);
    // A shell named after the option is used as given, even though the environment points to zsh.
    auto script = readCommandLine(tree(), {"exec", "--generate-completion-script", "fish"},
                                  [](const std::string&) { return std::optional<std::string>("/bin/zsh"); });
    EXPECT_EQ(script.kind, ParseOutcome::Kind::completionScript);
    EXPECT_EQ(script.text, "fish");
    // With no name, the shell comes from the environment's value, a path here: /usr/bin/bash gives
    // bash.
    auto detected = readCommandLine(tree(), {"--generate-completion-script"},
                                    [](const std::string&) { return std::optional<std::string>("/usr/bin/bash"); });
    EXPECT_EQ(detected.text, "bash");

    // Without a version text there is no --version at all.
    CommandDeclaration bare;
    bare.name = "bare";
    bare.run = record;
    auto o = readCommandLine(bare, {"--version"}, noEnvironment);
    EXPECT_EQ(o.kind, ParseOutcome::Kind::error);
    EXPECT_EQ(o.error.message, "Unknown option '--version'");
    // -h, --help is still offered, so even a bare command has one option line.
    EXPECT_EQ(helpScreen({&bare}, 80), "USAGE: bare\n\nOPTIONS:\n  -h, --help              Show help information.\n");
}

TEST(ArgumentParser, Messages) {
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // Each case must fail with exactly this message. "-nf" fails two ways, as an unknown word and
    // as grouped names where n needs a value but f follows it; near misses such as "-vrebose" and
    // "--forc" get a suggestion, while "-z" is too far from any name for one.
    const std::vector<Case> cases = {
        {{"copy", "-n", "1", "src", "--mode", "slow"},
         "The value 'slow' is invalid for '--mode <mode>'. Please provide one of the following:\n"
         "  - fast\n  - safe\n  - a\n  - b\n  - c\n  - d"},
        {{"copy", "src"}, "Missing expected argument '--count <count>'"},
        {{"copy", "-n", "1"}, "Missing expected argument '<source>'"},
        {{"copy", "-nf", "x"}, "Unknown option '-nf'\n   or: Missing value for '--count <count>' in '-nf'"},
        {{"copy", "-n", "1", "-vrebose", "x"}, "Unknown option '-vrebose'. Did you mean '-verbose'?"},
        {{"copy", "-n", "1", "--forc", "x"}, "Unknown option '--forc'. Did you mean '--force'?"},
        {{"copy", "-n", "1", "-z", "x"}, "Unknown option '-z'"},
        {{"copy", "-n", "1", "-f=1", "x"}, "The option '-f' does not take any value, but '1' was specified."},
        {{"copy", "-n", "1", "--", "bad"}, "Bad from validation."},
        {{"exec", "=x", "-=x"}, "Invalid option: -=x"},
    };
    for (const Case& c : cases) {
        auto o = read(c.words);
        EXPECT_EQ(o.kind, ParseOutcome::Kind::error) << c.message;
        EXPECT_EQ(o.error.message, c.message);
    }
}

TEST(ArgumentParser, ErrorReportLayout) {
    // With x given as source, only the mode value is wrong.
    auto o = read({"copy", "-n", "1", "x", "--mode", "slow"});
    ASSERT_EQ(o.kind, ParseOutcome::Kind::error);
    // The report adds a Help line with the faulty argument's label and abstract, the usage of the
    // command reached, and a pointer to its --help.
    EXPECT_EQ(errorReport(o.error, o.path),
              "Error: The value 'slow' is invalid for '--mode <mode>'. Please provide one of the following:\n"
              "  - fast\n  - safe\n  - a\n  - b\n  - c\n  - d\n"
              "Help:  --mode <mode>  How.\n"
              "Usage: tool copy <source> [<destination>] [--force] --count <count> [--tag <tag> ...] [-verbose] "
              "[--mode <mode>]\n"
              "  See 'tool copy --help' for more information.");
}

TEST(ArgumentParser, AllowedValueTails) {
    // Builds a positional whose only allowed values are the given ones, without descriptions, and
    // asks for the message about the value z.
    auto withValues = [](std::vector<std::string> values) {
        ArgumentDeclaration a = positional("pick", "");
        for (auto& v : values) a.allowedValues.push_back({v, ""});
        return messages::invalidValue(a, "z");
    };
    // One value is named alone, two are joined by "and", more take commas before a final "or", and
    // with none the sentence ends after the label.
    EXPECT_EQ(withValues({"a"}), "The value 'z' is invalid for '<pick>'. Please provide one of 'a'.");
    EXPECT_EQ(withValues({"a", "b"}), "The value 'z' is invalid for '<pick>'. Please provide one of 'a' and 'b'.");
    EXPECT_EQ(withValues({"a", "b", "c", "d", "e"}),
              "The value 'z' is invalid for '<pick>'. Please provide one of 'a', 'b', 'c', 'd' or 'e'.");
    EXPECT_EQ(withValues({}), "The value 'z' is invalid for '<pick>'");
}

TEST(ArgumentParser, HelpScreenWithValueDescriptionsAndDefault) {
    // The path root then copy gives a usage line with both names. Abstracts start at column 26;
    // destination's empty abstract leaves its label alone, and each allowed value is listed under
    // mode with its description, empty ones included.
    EXPECT_EQ(helpScreen({&tree(), &tree().subcommands[0]}, 80),
              "OVERVIEW: Copy things.\n"
              "\n"
              "USAGE: tool copy <source> [<destination>] [--force] --count <count> [--tag <tag> ...] [-verbose] "
              "[--mode <mode>]\n"
              "\n"
              "ARGUMENTS:\n"
              "  <source>                Where from.\n"
              "  <destination>\n"
              "\n"
              "OPTIONS:\n"
              "  -f, --force             Overwrite.\n"
              "  -n, --count <count>     How many.\n"
              "  --tag <tag>             A tag.\n"
              "  -verbose                Talk.\n"
              "  --mode <mode>           How. (values: fast, safe, a, b, c, d; default: fast)\n"
              "        fast              - Quickly.\n"
              "        safe              - Carefully.\n"
              "        a                 - \n"
              "        b                 - \n"
              "        c                 - \n"
              "        d                 - \n"
              "  --version               Show the version.\n"
              "  -h, --help              Show help information.\n");
}

TEST(ArgumentParser, LongLabelsOnNarrowAndWideScreens) {
    CommandDeclaration cmd;
    cmd.name = "cmd";
    // The camel-case name becomes the dashed long name and value label.
    cmd.arguments = {option("destinationDirectory", "Where to.")};
    const std::string head = "USAGE: cmd --destination-directory <destination-directory>\n\nOPTIONS:\n";
    // The abstract goes under a label too long for its column, and vanishes
    // with its line on a screen too narrow for it.
    EXPECT_EQ(helpScreen({&cmd}, 80), head +
                                          "  --destination-directory <destination-directory>\n"
                                          "                          Where to.\n"
                                          "  -h, --help              Show help information.\n");
    // At width 20 the abstract column, 26 characters in, lies beyond the screen, and wrapped()
    // gives nothing when the width does not exceed the indent.
    EXPECT_EQ(helpScreen({&cmd}, 20), head +
                                          "  --destination-directory <destination-directory>\n"
                                          "  -h, --help\n");
}

TEST(ArgumentParser, UsageWithManyOptions) {
    CommandDeclaration big;
    big.name = "big";
    // Thirteen flags f0 to f12 fold into <options> in the usage; once a positional follows them,
    // the folded options show as optional.
    for (int i = 0; i < 13; ++i) big.arguments.push_back(flag('f' + std::to_string(i), ""));
    EXPECT_EQ(usage({&big}), "big <options>");
    big.arguments.push_back(positional("file", ""));
    EXPECT_EQ(usage({&big}), "big [<options>] <file>");
}

TEST(ArgumentParser, Wrapping) {
    struct Case {
        std::string text;
        // Signed, so a negative width can be tested.
        long long width, indent;
        std::string expected;
    };
    // width includes the indent: with indent 26 and width 32 six columns remain, enough for "aaaa"
    // but not "aaaa bbbb", so each word gets its own line.
    const std::vector<Case> cases = {
        {"aaa bbb ccc", 7, 0, "aaa bbb\nccc"},  // a line may fill the whole width
        {"aaa bbb ccc", 6, 0, "aaa\nbbb\nccc"},
        {"aaa bbb ccc", 8, 0, "aaa bbb\nccc"},
        {"aaa bbb\nccc ddd", 7, 0, "aaa bbb\nccc ddd"},  // a full line before a line break
        {"aaaa bbbb", 32, 26, "                          aaaa\n                          bbbb"},
        {"aaaaaaaaa\nbb cc", 5, 1, " aaaaaaaaa\n bb\n cc"},  // a long word ends at a line break
        {"aaa bbb", 7, 0, "aaa bbb"},          // the rest fits exactly
        {"aaaa bbb", 7, 0, "aaaa\nbbb"},
        {"aaaaaaaaaa bb", 5, 0, "aaaaaaaaaa\nbb"},  // a long word is never split
        {"a\n\nb", 5, 2, "  a\n\n  b"},       // line breaks kept, empty lines not indented
        {"abc def", 29, 26, "                          abc\n                          def"},
        {"abc", 26, 26, ""},                   // nothing fits
        {"abc", -5, 0, ""},
        {"\xc3\xa9\xc3\xa9 \xc3\xa9", 3, 0, "\xc3\xa9\xc3\xa9\n\xc3\xa9"},  // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.width, c.indent), c.expected) << c.text << "/" << c.width;
}

TEST(ArgumentParser, WrappingAtEveryWidthFillsEachLine) {
    // Rather than expected texts, every width checks properties that any correct wrapping of this
    // sentence must have.
    const std::string text =
        "Shell completion: morvessa --generate-completion-script zsh (or bash) prints a script that completes "
        "commands, fields and item names. Save it where your shell loads completions, e.g. for zsh:";
    // Cuts at each separator and keeps empty pieces, so n separators give n + 1 parts.
    auto split = [](const std::string& s, char separator) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (std::size_t to; (to = s.find(separator, from)) != std::string::npos; from = to + 1)
            parts.push_back(s.substr(from, to - from));
        parts.push_back(s.substr(from));
        return parts;
    };
    for (long long indent : {0, 8, 26}) {
        // From indent + 1, the narrowest width leaving one column, up to 200.
        for (long long width = indent + 1; width <= 200; ++width) {
            // Columns left for text on each line after the indent.
            const std::size_t room = static_cast<std::size_t>(width - indent);
            std::vector<std::string> lines = split(wrapped(text, width, indent), '\n');
            std::string rejoined;
            for (std::string& line : lines) {
                // Every line, even an overflowing one-word line, must start with exactly indent
                // blanks.
                ASSERT_EQ(line.substr(0, indent), std::string(indent, ' ')) << width;
                line.erase(0, indent);
                // Joining the lines with single blanks must restore the text, so no word was split
                // or dropped.
                rejoined += (rejoined.empty() ? "" : " ") + line;
            }
            EXPECT_EQ(rejoined, text) << width << "/" << indent;  // every break replaced one blank
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Longer than the room only when it is one word.
                if (lines[i].size() > room) {
                    EXPECT_EQ(lines[i].find(' '), std::string::npos) << width << ": " << lines[i];
                }
                // The next line's first word would not have fit on this one.
                if (i + 1 < lines.size()) {
                    // The 1 counts the blank that would separate the next line's first word from
                    // this line.
                    EXPECT_GT(lines[i].size() + 1 + split(lines[i + 1], ' ').front().size(), room)
                        << width << "/" << indent << ": " << lines[i];
                }
            }
        }
    }
}

TEST(ArgumentParser, NearMatchAndNames) {
    // One inserted character separates the two.
    EXPECT_EQ(editDistance("--jsn", "--json"), 1u);
    // --xyzw is too far from --json for any suggestion.
    EXPECT_EQ(nearMatch("--xyzw", {"--json"}), std::nullopt);
    EXPECT_EQ(nearMatch("--jso", {"--js", "--json"}), "--js");  // first on a tie
    // Counted in characters: "o" with four combining marks is one character.
    EXPECT_EQ(nearMatch("--jso\u0301\u0302\u0303\u0304n", {"--json"}), "--json");
    EXPECT_EQ(dashedName("envFiles"), "env-files");
    // A run of capitals stays one word until its last capital, which starts the next word:
    // SSHAgentSetup gives ssh, agent and setup.
    EXPECT_EQ(dashedName("SSHAgentSetup"), "ssh-agent-setup");
    EXPECT_EQ(dashedName("GitCredential"), "git-credential");
    EXPECT_EQ(dashedName("json"), "json");
}

TEST(ArgumentParser, ScreenWidthFromColumns) {
    auto width = [](std::optional<std::string> columns) {
        // Only COLUMNS is answered, with the given text or as unset.
        return screenWidth([&](const std::string& name) { return name == "COLUMNS" ? columns : std::nullopt; }, -1);
    };
    // A plain or plus-signed number is read, a negative one comes back unchanged, and unset,
    // non-numeric or overflowing text gives 80.
    EXPECT_EQ(width("120"), 120);
    EXPECT_EQ(width("+40"), 40);
    EXPECT_EQ(width("-3"), -3);
    EXPECT_EQ(width("abc"), 80);
    EXPECT_EQ(width(std::nullopt), 80);
    EXPECT_EQ(width("99999999999999999999"), 80);
}

// execute() reports on the process's streams; capture them around one call.
struct Streams {
    int status;
    std::string out, err;
};

// Sets how record() behaves, captures stdout and stderr around a single execute() and clears the
// behaviour again, so later parse-only runs return normally.
Streams execute(std::vector<std::string> words, std::string behaviour) {
    runBehaviour = std::move(behaviour);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = argparse::execute(tree(), words, noEnvironment);
    // Flushes stdout so output still buffered is in the capture before it is collected.
    std::fflush(stdout);
    Streams s{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    runBehaviour.clear();
    return s;
}

TEST(ArgumentParser, ErrorsFromRunAndValidation) {
    const std::vector<std::string> good{"copy", "-n", "1", "src"};
    auto fromRun = execute(good, "validation");
    // A ValidationError thrown by run exits with 64 and shows the root's usage rather than copy's,
    // unlike one thrown from validate below.
    EXPECT_EQ(fromRun.status, 64);
    EXPECT_EQ(fromRun.out, "");
    EXPECT_EQ(fromRun.err,
              "Error: Bad from run.\nUsage: tool <subcommand>\n  See 'tool --help' for more information.\n");

    auto fromValidation = execute({"copy", "-n", "1", "bad"}, "");
    EXPECT_EQ(fromValidation.status, 64);
    // Only the error and usage lines are compared, up to the end of the usage line.
    EXPECT_EQ(fromValidation.err.substr(0, fromValidation.err.find('\n', fromValidation.err.find("Usage"))),
              "Error: Bad from validation.\nUsage: tool copy <source> [<destination>] [--force] --count <count> "
              "[--tag <tag> ...] [-verbose] [--mode <mode>]");

    auto exit = execute(good, "exit");
    // ExitCode ends the run with its own status and prints nothing.
    EXPECT_EQ(exit.status, 7);
    EXPECT_EQ(exit.out + exit.err, "");

    // Only an error that describes itself for the user, or the system's
    // description of a failed call, is shown; a library's text never is.
    const std::pair<const char*, const char*> otherErrors[] = {
        {"other", "Error: An unexpected internal error occurred.\n"},
        {"thrown value", "Error: An unexpected internal error occurred.\n"},
        {"described", "Error: It went wrong, and this says how.\n"},
        {"system", "Error: Can't open x: No such file or directory\n"},
        {"memory", "Error: Out of memory.\n"},
    };
    for (const auto& [behaviour, err] : otherErrors) {
        auto other = execute(good, behaviour);
        // Each of these other errors exits with 1 and prints only its line on stderr.
        EXPECT_EQ(other.status, 1) << behaviour;
        EXPECT_EQ(other.out, "") << behaviour;
        EXPECT_EQ(other.err, err) << behaviour;
    }

    auto fine = execute(good, "");
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.out + fine.err, "");

    auto version = execute({"--version"}, "");
    // --version prints the text and a newline on stdout and exits with 0.
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "1.0\n");
}

}  // namespace
