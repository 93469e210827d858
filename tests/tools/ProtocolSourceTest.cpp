/*
 * Tests the protocol libraries in the built data folder against the text sources they are made
 * from. DefaultLibraryTest loads sys02.lib, and for one test MyProtocol.lib as well, into the
 * shared ProtocolTable and frees it after each test; it checks fixed ids, parameter orders and
 * timings. The other tests compile each source with WriteProtocolLibrary and compare the result
 * with the built file byte for byte. They also dump a built file back to source text and check
 * that it regenerates the same bytes. The last test feeds small broken sources and checks that
 * each error starts with file and line.
 */
#include "ProtocolSource.h"

#include "platform/AppPaths.h"
#include "support/TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using protocolsource::ParseProtocolSource;
using protocolsource::SourceLibrary;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A failed open is only a non-fatal failure naming the path, so the caller goes on and its
    // later comparison fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A view of the array's own bytes as unsigned, with no copy; it is valid only while data lives and
// is unchanged.
std::span<const std::uint8_t> AsBytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

QString BuiltData(const char* name) {
    return platform::ResolvePath(testsupport::BuiltAppDir(), QString("data\\") + name);
}

// A failed parse and each reported error become non-fatal failures, and the library is still
// returned, so callers go on to report further mismatches.
SourceLibrary ParseSourceFile(const char* name) {
    SourceLibrary library;
    std::vector<std::string> errors;
    EXPECT_TRUE(protocolsource::ParseProtocolSourceFile(
        testsupport::SourcePath("tools/protocols/" + std::string(name)), library, errors));
    for (const std::string& error : errors)
        ADD_FAILURE() << error;
    return library;
}

// Parameter names in the order CollectParams yields them when called with false, which the
// expected lists below compare against as ordered vectors.
std::vector<std::string> ParamNames(const FormatTree& view) {
    std::vector<FormatParam> params;
    view.CollectParams(false, params);
    std::vector<std::string> names;
    for (const FormatParam& p : params)
        names.push_back(p.Name);
    return names;
}

class DefaultLibraryTest : public ::testing::Test {
protected:
    // ProtocolTable is global and is filled by the loaders and searched by FindFormatByPid;
    // freeing it after each test keeps one test's formats out of the next.
    void TearDown() override { FreeProtocolLibrary(ProtocolTable); }
};

// The ids other parts of the program rely on, with the parameter order they use.
TEST_F(DefaultLibraryTest, LoadsWithTheFixedProtocolIdsAndParameterOrders) {
    ASSERT_EQ(LoadSystemProtocolLibrary(BuiltData("sys02.lib"), ProtocolTable), LibLoaded);
    ASSERT_GT(ProtocolTable.size(), 8u);
    // Position matters here, not just the id: entry 8 must be PID0051, with format class 3.
    EXPECT_EQ(ProtocolTable[8].Tree->RootRecord()->ProtocolId(), "PID0051");
    EXPECT_EQ(ProtocolTable[8].FormatClass, 3);

    const struct {
        const char* pid;
        std::vector<std::string> params;
    } expected[] = {
        {"PID0043", {"FieldTog", "System", "Command"}},
        {"PID0044", {"FieldTog", "System", "Command"}},
        {"PID0045", {"FieldTog", "System", "Command"}},
        {"PID0047", {"FieldTog", "System", "SubCmd", "Command"}},
        {"PID0176", {"Start", "Mode", "System", "Command"}},
        {"PID0295", {"Device", "Subdevice", "Function", "InvFunc"}},
        {"PID0051", {"Page", "Marker", "Column"}},
        {"PID0119", {"First", "Second"}},
        {"PID0292", {"Device", "Function"}},
        {"PID0338", {"Code"}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.pid);
        // A negative index means the id is missing; the assert then ends the whole test before the
        // table is indexed.
        const int index = FindFormatByPid(e.pid);
        ASSERT_GE(index, 0);
        EXPECT_EQ(ParamNames(*ProtocolTable[static_cast<std::size_t>(index)].Tree), e.params);
    }
    // Every id looked up here passed the loop above, so no -1 reaches these casts.
    const FormatTree& rc5 = *ProtocolTable[static_cast<std::size_t>(FindFormatByPid("PID0043"))].Tree;
    const FormatTree& rc5at38 = *ProtocolTable[static_cast<std::size_t>(FindFormatByPid("PID0045"))].Tree;
    const FormatTree& rc5at844 = *ProtocolTable[static_cast<std::size_t>(FindFormatByPid("PID0044"))].Tree;
    // PID0043 and PID0045 differ in carrier, one below and one above 37000 Hz, while PID0044
    // differs from PID0043 in time unit: 844 against 889.
    EXPECT_LT(rc5.RootRecord()->CarrierHz(), 37000u);
    EXPECT_GT(rc5at38.RootRecord()->CarrierHz(), 37000u);
    EXPECT_EQ(rc5.RootRecord()->TimeUnit(), 889);
    EXPECT_EQ(rc5at844.RootRecord()->TimeUnit(), 844);
    // The family-0 compiler reads PID0338 as four two-value symbols and one 14-bit value.
    const FormatTree& quad = *ProtocolTable[static_cast<std::size_t>(FindFormatByPid("PID0338"))].Tree;
    EXPECT_EQ(quad.SymbolListCount(), 4);
    // Bits per symbol times the digit count of child 1 of root node 0 must come to the 14-bit
    // value, however the two factors split it.
    EXPECT_EQ(quad.BitsPerSymbol() * quad.Root().Nodes(0)->Nodes(1)->PartRecord()->DigitCount().value(), 14);
}

// Stored codes name their protocol by id, and an id that came twice would
// only ever find its first format.
TEST_F(DefaultLibraryTest, EveryProtocolIdNamesOneFormat) {
    ASSERT_EQ(LoadSystemProtocolLibrary(BuiltData("sys02.lib"), ProtocolTable), LibLoaded);
    std::set<std::string> ids;
    // insert's second member is false when the id was already in the set; the message prints the
    // repeated id.
    for (const LibraryFormat& entry : ProtocolTable)
        EXPECT_TRUE(ids.insert(entry.Tree->RootRecord()->ProtocolId()).second)
            << entry.Tree->RootRecord()->ProtocolId();
}

TEST_F(DefaultLibraryTest, UserLibraryFollowsTheSystemFormats) {
    ASSERT_EQ(LoadSystemProtocolLibrary(BuiltData("sys02.lib"), ProtocolTable), LibLoaded);
    const std::size_t systemCount = ProtocolTable.size();
    // Taken before the user library loads, so the lower-case lookup at the end can be checked
    // against the system entry's index.
    const int systemRc5 = FindFormatByPid("PID0045");
    ASSERT_EQ(LoadUserProtocolLibrary(BuiltData("MyProtocol.lib"), ProtocolTable), LibLoaded);
    // The user library appends exactly two formats after the system ones.
    ASSERT_EQ(ProtocolTable.size(), systemCount + 2);
    EXPECT_EQ(ProtocolTable[systemCount].FormatClass, 0); // stored as class 3
    // The first user format, PID0901, comes right after the last system format.
    EXPECT_EQ(FindFormatByPid("PID0901"), static_cast<int>(systemCount));
    // The lookup ignores case: "pid0045" finds the system format at the index it had before the
    // user formats were added.
    EXPECT_EQ(FindFormatByPid("pid0045"), systemRc5);
}

// The built files are exactly what their sources say, and a dump of each
// regenerates the same bytes.
TEST(ProtocolSourceTest, BuiltLibrariesMatchTheirSourcesAndSurviveADump) {
    for (const char* name : {"sys02", "MyProtocol"}) {
        SCOPED_TRACE(name);
        const QByteArray built = ReadAll(BuiltData((std::string(name) + ".lib").c_str()));
        const SourceLibrary source = ParseSourceFile((std::string(name) + ".txt").c_str());
        platform::Bytes fromSource;
        // The source's WithCheckValue flag decides whether the written bytes carry a check value.
        ASSERT_TRUE(WriteProtocolLibrary(source.Name, source.WithCheckValue, source.Formats, fromSource));
        EXPECT_TRUE(std::ranges::equal(fromSource, AsBytes(built)));

        LibraryFileContent content;
        // The second half reads the built bytes back, dumps them as source text (passing whether
        // their check value was valid), parses that text and writes it again. Equal bytes show the
        // dump keeps everything writing needs.
        ASSERT_EQ(ReadProtocolLibraryBytes(AsBytes(built), false, content), LibLoaded);
        const std::string dump = protocolsource::ProtocolSourceText(content, content.CheckValueValid);
        SourceLibrary again;
        std::vector<std::string> errors;
        // Only the first parse error is shown on failure.
        ASSERT_TRUE(ParseProtocolSource(dump, "dump", again, errors))
            << (errors.empty() ? "" : errors.front());
        platform::Bytes regenerated;
        ASSERT_TRUE(WriteProtocolLibrary(again.Name, again.WithCheckValue, again.Formats, regenerated));
        EXPECT_TRUE(std::ranges::equal(regenerated, AsBytes(built)));
    }
}

TEST(ProtocolSourceTest, EveryFormatCarriesAWorkedExample) {
    for (const char* name : {"sys02.txt", "MyProtocol.txt"}) {
        const SourceLibrary library = ParseSourceFile(name);
        // Examples runs parallel to Formats, with one entry per format, and FormatLines gives each
        // format's source line for the message.
        ASSERT_EQ(library.Examples.size(), library.Formats.size());
        for (std::size_t i = 0; i < library.Formats.size(); ++i)
            EXPECT_FALSE(library.Examples[i].empty()) << name << ":" << library.FormatLines[i];
    }
}

// A source fault names its line and what is wrong.
TEST(ProtocolSourceTest, FaultsAreReportedWithFileAndLine) {
    const std::string head = "library name=\"t\"\n"
                             "format id=PID0001 name=\"f\" sym0=\"1,-1\" sym1=\"1,-3\"\n"
                             "\tframe id=1\n";
    const struct {
        const char* what;
        std::string source;
        std::string error;
    } cases[] = {
        {"field capacity", head + "\t\tpart id=1 name=\"ElevenChars\" digits=8\n",
         "t.txt:4: 'name' has 11 bytes"},
        {"timing list", head + "\t\tpart id=1 timing=\"100,,200\"\n", "t.txt:4: not a timing list: 100,,200"},
        {"alternative", head + "\t\tpart id=1 timing=\"100,-100|abc\"\n", "t.txt:4: not a timing list: abc"},
        {"digit count", head + "\t\tpart id=1 digits=x\n", "t.txt:4: digits must be a number from 1 to 63"},
        {"digit range", head + "\t\tpart id=1 digits=8 range=\"6-8\"\n",
         "t.txt:4: range must name digits 0 to 7"},
        {"part id twice", head + "\t\tpart id=1 digits=8\n\t\tpart id=1 digits=8\n",
         "t.txt:5: part id 1 used twice"},
        {"frame id twice", head + "\tframe id=1\n", "t.txt:4: frame id 1 used twice"},
        {"part link", head + "\t\tpart id=1 digits=8 inverse=9\n", "t.txt:4: inverse names no other part: 9"},
        {"frame link", head + "\tframe id=2 same=3\n", "t.txt:4: same names no other frame: 3"},
        {"nine parameters",
         head +
             [] {
                 std::string parts;
                 for (int i = 1; i <= 9; ++i)
                     parts += "\t\tpart id=" + std::to_string(i) + " digits=1 param=1\n";
                 return parts;
             }(),
         "t.txt:2: 9 parameters"},
        {"eleven repeat frames",
         "library name=\"t\"\nformat id=PID0001 sym0=\"1,-1\" sym1=\"1,-3\"\n" +
             [] {
                 std::string frames;
                 for (int i = 1; i <= 11; ++i)
                     frames += "\tframe id=" + std::to_string(i) + " repeat=1\n";
                 return frames;
             }(),
         "t.txt:2: 11 repeat frames"},
        {"three symbol lists",
         "library name=\"t\"\nformat id=PID0001 sym0=\"1,-1\" sym1=\"1,-3\" sym2=\"1,-5\"\n\tframe id=1\n",
         "t.txt:2: exactly three symbol lists"},
        {"no frame", "library name=\"t\"\nformat id=PID0001\n", "t.txt:2: a format needs at least one frame"},
        {"protocol id", "library name=\"t\"\nformat id=PID45\n\tframe id=1\n",
         "t.txt:2: id must be PID and four"},
        {"signed protocol id", "library name=\"t\"\nformat id=PID+123\n\tframe id=1\n",
         "t.txt:2: id must be PID and four"},
        {"part before frame", "library name=\"t\"\nformat id=PID0001\n\t\tpart id=1 digits=1\n\tframe id=1\n",
         "t.txt:3: a part line must follow a frame line"},
        {"unknown attribute", head + "\t\tpart id=1 digits=8 colour=red\n",
         "t.txt:4: unknown attribute 'colour'"},
        {"too many example values",
         head + "\t\tpart id=1 digits=8 param=1\n\texample values=1,2\n\t\t100,-100\n",
         "t.txt:5: the example gives 2 values; the format has 1 parameters"},
        {"example durations", head + "\texample values=\n\t\t100,-1x\n",
         "t.txt:5: not a list of non-zero durations"},
    };
    // Each source must fail to parse with at least one error. The case passes if any of the
    // errors, not only the first, begins with the expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SourceLibrary library;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseProtocolSource(c.source, "t.txt", library, errors));
        ASSERT_FALSE(errors.empty());
        bool found = false;
        // rfind(c.error, 0) == 0 holds only when the text is found at position 0, which makes it a
        // prefix test: a message may carry more detail after the expected words.
        for (const std::string& e : errors)
            found = found || e.rfind(c.error, 0) == 0;
        EXPECT_TRUE(found) << "first error: " << errors.front();
    }
}

} // namespace
