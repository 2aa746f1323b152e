// The command line of sondeur-dump, read without ending the process.
#include <gtest/gtest.h>

#include "cli/Options.h"

using namespace sondeur::cli;

namespace {

using Outcome = ParsedCommandLine::Outcome;

ParsedCommandLine Parse(std::vector<const char*> args) {
    // The program name takes the place of argv[0]. No null pointer follows the last argument, so
    // the reading has to stop by the count.
    args.insert(args.begin(), "sondeur-dump");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CliOptions, EveryOptionAndThePathsInOrder) {
    // A lone "-" is a path, and "--" ends the options, so the last "-r" is a path while the
    // earlier one is the option.
    const ParsedCommandLine p =
        Parse({"--json", "a.mp3", "--session", "--stream", "-r", "-j", "3", "-", "--save-picture=x.png", "--", "-r"});
    ASSERT_EQ(p.outcome, Outcome::Run);
    const Options& o = p.options;
    EXPECT_TRUE(o.json && o.session && o.stream && o.recursive);
    EXPECT_EQ(o.jobs, 3u);
    EXPECT_EQ(o.savePicture, "x.png");
    EXPECT_EQ(o.paths, (std::vector<std::string>{"a.mp3", "-", "-r"}));

    // The number may be joined to -j. --save-picture takes the next argument whatever it looks
    // like, so "--json" becomes a file name and JSON stays off.
    const ParsedCommandLine q = Parse({"-j12", "--save-picture", "--json", "b.wma"});
    ASSERT_EQ(q.outcome, Outcome::Run);
    EXPECT_EQ(q.options.jobs, 12u);
    EXPECT_EQ(q.options.savePicture, "--json");
    EXPECT_FALSE(q.options.json);

    const ParsedCommandLine c = Parse({"--csv", "--problems", "-r", "d"});
    ASSERT_EQ(c.outcome, Outcome::Run);
    EXPECT_TRUE(c.options.csv && c.options.problems && c.options.recursive);
    EXPECT_FALSE(c.options.json || p.options.csv || p.options.problems);
}

TEST(CliOptions, PictureSizeLimit) {
    struct Case {
        std::vector<const char*> args;
        int32_t limit;
    };
    // Without the option the limit is 500000 bytes. 0 stands for the largest limit, 268435456,
    // which may also be given as such.
    const Case cases[] = {
        {{"a"}, 500000},
        {{"--max-picture-bytes", "16777216", "a"}, 16777216},
        {{"--max-picture-bytes=1", "a"}, 1},
        {{"--max-picture-bytes", "0", "a"}, 268435456},
        {{"--max-picture-bytes", "268435456", "a"}, 268435456},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = Parse(c.args);
        ASSERT_EQ(p.outcome, Outcome::Run) << c.args[0];
        EXPECT_EQ(p.options.maxPictureBytes, c.limit) << c.args[0];
        EXPECT_EQ(p.options.paths, std::vector<std::string>{"a"});
    }
}

TEST(CliOptions, FaultsAndHelpEndTheReadingAtTheFirst) {
    struct Case {
        std::vector<const char*> args;
        Outcome outcome;
        std::string error;
    };
    // Reading stops at the first fault or request for help, so "--bogus" before "-h" is an error
    // and "-h" before "--bogus" is help. Having no path is a usage error with no text of its own.
    // The thread count stops short of 65, and "-json" is read as -j with the value "son". A
    // missing value and an empty one give the same message. "-1" after --max-picture-bytes is
    // taken as its value, not as an option, and "2Mo" is refused whole instead of being read as 2.
    const Case cases[] = {
        {{}, Outcome::UsageError, ""},
        {{"--json"}, Outcome::UsageError, ""},
        {{"-j", "0", "a"}, Outcome::UsageError, "sondeur-dump : nombre de fils incorrect « 0 »\n"},
        {{"-j65", "a"}, Outcome::UsageError, "sondeur-dump : nombre de fils incorrect « 65 »\n"},
        {{"-j1025", "a"}, Outcome::UsageError, "sondeur-dump : nombre de fils incorrect « 1025 »\n"},
        {{"a", "-j"}, Outcome::UsageError, "sondeur-dump : nombre de fils incorrect «  »\n"},
        {{"-json", "a"}, Outcome::UsageError, "sondeur-dump : nombre de fils incorrect « son »\n"},
        {{"a", "--save-picture"}, Outcome::UsageError, "sondeur-dump : --save-picture attend le nom du fichier PNG\n"},
        {{"a", "--save-picture="}, Outcome::UsageError, "sondeur-dump : --save-picture attend le nom du fichier PNG\n"},
        {{"a", "--max-picture-bytes"}, Outcome::UsageError,
         "sondeur-dump : taille maximale des pochettes incorrecte «  » (de 0 à 268435456 octets)\n"},
        {{"--max-picture-bytes=268435457", "a"}, Outcome::UsageError,
         "sondeur-dump : taille maximale des pochettes incorrecte « 268435457 » (de 0 à 268435456 octets)\n"},
        {{"--max-picture-bytes", "-1", "a"}, Outcome::UsageError,
         "sondeur-dump : taille maximale des pochettes incorrecte « -1 » (de 0 à 268435456 octets)\n"},
        {{"--max-picture-bytes", "2Mo", "a"}, Outcome::UsageError,
         "sondeur-dump : taille maximale des pochettes incorrecte « 2Mo » (de 0 à 268435456 octets)\n"},
        {{"--bogus", "-h"}, Outcome::UsageError, "sondeur-dump : option inconnue --bogus\n"},
        {{"--json", "--csv", "a"}, Outcome::UsageError, "sondeur-dump : --json et --csv ne vont pas ensemble\n"},
        {{"-h", "--bogus"}, Outcome::Help, ""},
        {{"a", "--help"}, Outcome::Help, ""},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = Parse(c.args);
        // The trace names the first argument, since many cases share an outcome; the empty case
        // has none to name.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(p.outcome, c.outcome);
        EXPECT_EQ(p.error, c.error);
    }
}

}  // namespace
