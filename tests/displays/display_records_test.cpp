// Diagram file records of plots, strip charts and meters: read into their
// fields, and written back byte for byte.
#include <string>

#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "display_fixture.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/util/recovery.h"

namespace dvx::test {
namespace {

// Feeds record text through the diagram reader and compares what the writer produces, with helpers
// that reach a block by its file number.
class DisplayRecords : public DisplayTest {
protected:
    // Returns the reader's result, or -1 when loading is broken off and control comes back at the
    // recovery point with a nonzero code.
    int load(const std::string& text) {
        int result = -1;
        const int code = runAtRecoveryPoint([&] { result = loadDiagramFromText(text, false); });
        return code ? -1 : result;
    }
    static std::string header() { return "; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\n"; }
    // Block numbers in the file start at 1 and the list at 0, so N.1 is item 0.
    static Node* block(int id) { return static_cast<Node*>(globalNodes().items[id - 1]); }
    // Loads, saves, reloads, saves: both saves equal, and the records after
    // the block record written exactly as they stood.
    std::string roundTrip(const std::string& records) {
        EXPECT_EQ(load(header() + records), 1) << testHost().lastMessage();
        const std::string first = diagramFileText();
        // Skips the first line, the N.1 block record, which is not required to be written back
        // literally.
        const std::string written = records.substr(records.find('\n') + 1);
        EXPECT_NE(first.find(written), std::string::npos) << first;
        // The second load must start from an empty model, so that the second save reflects only
        // the text just written.
        resetModelForTests();
        EXPECT_EQ(load(first), 1);
        EXPECT_EQ(diagramFileText(), first);
        return first;
    }
};

// The records stand in the order and number format of the writer, since roundTrip searches for
// them as one unbroken piece. Traces 1 and 3 have bounds but no label record, which shows that an
// empty label is not written.
const char* const kPlotRecords =
    "N.1=\"plot\"*1x1*30x20\r\n"
    "pt=\"Step \\\"response\\\"\"\r\nps=\"run 3\"\r\npx=\"t\"\r\npy=\"volts\"\r\npax=2\r\npl=2\r\npf=S\r\n"
    "pf=x\r\npf=F\r\npb=4.5,-1.25\r\npbx=10,0\r\npbY=3,-3\r\npbX=2,1\r\npc=2000\r\npm=7\r\npf=X\r\npf=Y\r\n"
    "po=3\r\npb.0=1,0\r\npL.0=\"first\"\r\npb.1=2,-2\r\npb.2=0,0\r\npL.2=\"third\"\r\npb.3=1e+06,1e-06\r\n";

TEST_F(DisplayRecords, EveryPlotRecordIsReadIntoItsField) {
    // This leaves the model from the second load, so the fields checked below have passed through
    // the writer as well as the reader.
    roundTrip(kPlotRecords);
    const PlotRecord* r = plotRecord(block(1));
    ASSERT_NE(r, nullptr);
    // The escaped quotes in the file become plain quotes in the field.
    EXPECT_STREQ(r->title, "Step \"response\"");
    EXPECT_STREQ(r->subtitle, "run 3");
    EXPECT_STREQ(r->xLabel, "t");
    EXPECT_STREQ(r->yLabel, "volts");
    EXPECT_EQ(r->xTrace, 2);
    EXPECT_EQ(plotLineStyle(*r), kPlotDiscrete);
    EXPECT_FALSE(r->displayFlags & kPlotTickMarks);
    // Comparing the whole word also catches option bits that should not be set.
    EXPECT_EQ(r->options, kPlotXY | kPlotFixedBounds | kPlotOverPlot);
    // Bounds records give the upper value first: pb=4.5,-1.25 means upper 4.5 and lower -1.25.
    EXPECT_EQ(r->y.upper, 4.5);
    EXPECT_EQ(r->y.lower, -1.25);
    EXPECT_EQ(r->x.upper, 10);
    EXPECT_EQ(r->otherY.lower, -3);
    EXPECT_EQ(r->otherX.upper, 2);
    EXPECT_EQ(r->maxPoints, 2000);
    EXPECT_EQ(r->markerCount, 7);
    EXPECT_TRUE(r->displayFlags & kPlotLogX);
    EXPECT_TRUE(r->displayFlags & kPlotLogY);
    EXPECT_EQ(r->plotCount, 3);
    EXPECT_EQ(r->traces[1].dataBounds.lower, -2);
    EXPECT_EQ(r->traces[3].dataBounds.upper, 1e6);
    EXPECT_STREQ(r->traces[0].label, "first");
    EXPECT_STREQ(r->traces[1].label, "");
    EXPECT_STREQ(r->traces[2].label, "third");
}

TEST_F(DisplayRecords, RecordsRoundTripByteForByte) {
    const std::string cases[] = {
        kPlotRecords,
        // A new plot: only what is always written and the defaults.
        "N.1=\"plot\"*1x1*30x20\r\npx=\"Time (sec)\"\r\npax=0\r\npf=H\r\npc=512\r\npm=10\r\n",
        // A strip chart with its widths.
        "N.1=\"stripChart\"*1x1*30x20\r\npx=\"Time (sec)\"\r\npax=0\r\npl=1\r\npf=H\r\npW=10\r\npw=2.5\r\n"
        "pc=101\r\npm=10\r\n",
        // A meter with one input and a bar meter with two.
        "N.1=\"meter\"*1x60*20x8\r\nTt=0\r\nTw=0,-1,1,\"Speed\"\r\n",
        "N.1=\"meter\"*1x60*20x8#2,0\r\nTt=1\r\nTw=0,0,10,\"lbl\"\r\nTw=1,-5,5,\"Meter 2\"\r\n",
    };
    for (const std::string& records : cases) {
        SCOPED_TRACE(records);
        // roundTrip leaves its last diagram loaded, so each case clears it before loading its own.
        resetModelForTests();
        roundTrip(records);
    }
}

TEST_F(DisplayRecords, MeterRecordsFillTheirEntries) {
    // Meter entries give the lower limit before the upper, the reverse of the plot bounds: 2 is
    // lower and 3 is upper.
    ASSERT_EQ(load(header() + "N.1=\"meter\"*1x60*20x8\r\nTt=1\r\nTw=9,2,3,\"nine\"\r\n"), 1);
    const MeterRecord* r = meterRecord(block(1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->style, kMeterBar);
    // An index of 8 or more selects entry 0.
    EXPECT_EQ(r->meters[0].lower, 2);
    EXPECT_EQ(r->meters[0].upper, 3);
    EXPECT_STREQ(r->meters[0].label, "nine");
    // Entry 1 has no record and keeps its default label, so the redirected index touched entry 0
    // alone.
    EXPECT_STREQ(r->meters[1].label, "Meter 2");
}

TEST_F(DisplayRecords, OutOfRangeValuesAreKeptInsideTheRecord) {
    // A point count of 999999 comes down to 128000 and a plot count of 0 goes up to 1. The label
    // with index -1 must not reach any trace.
    ASSERT_EQ(load(header() + "N.1=\"plot\"*1x1*30x20\r\npc=999999\r\npb.7=1,2\r\npL.-1=\"x\"\r\npo=0\r\n"), 1);
    const PlotRecord* r = plotRecord(block(1));
    EXPECT_EQ(r->maxPoints, 128000);
    EXPECT_EQ(r->plotCount, 1);
    for (const PlotTrace& t : r->traces) EXPECT_STREQ(t.label, "");
}

// Of 300 title characters 179 remain, and of 100 label characters 63. Building strings from the
// fields also relies on the terminating null that must follow the cut text.
TEST_F(DisplayRecords, LongTextsAreCutToTheirCapacity) {
    const std::string longTitle(300, 'a');
    const std::string longLabel(100, 'b');
    ASSERT_EQ(load(header() + "N.1=\"plot\"*1x1*30x20\r\npt=\"" + longTitle + "\"\r\npL.1=\"" + longLabel +
                   "\"\r\n"),
              1);
    const PlotRecord* r = plotRecord(block(1));
    EXPECT_EQ(std::string(r->title), std::string(179, 'a'));
    EXPECT_EQ(std::string(r->traces[1].label), std::string(63, 'b'));
}

}  // namespace
}  // namespace dvx::test
