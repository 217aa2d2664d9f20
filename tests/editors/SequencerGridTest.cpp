// The step grid's geometry, zoom and gestures, and the playlist table's mapping, without a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/PlayListTable.h"
#include "editors/StepGridGeometry.h"
#include "editors/StepGridGestures.h"
#include "engine/StaticDSP.h"
#include "midi/MidiSequencer.h"

namespace sarnox {
namespace {

class SequencerGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        sequencer = std::make_unique<MidiSequencer>();
        ASSERT_TRUE(sequencer->init());
    }

    /// The bytes of a note's steps 0..last in a pattern.
    std::vector<int> row(int pattern, int note, int last = 9) const {
        std::vector<int> bytes;
        for (int step = 0; step <= last; ++step) bytes.push_back(sequencer->getStep(pattern, step, note));
        return bytes;
    }

    static int rowOf(int note) { return StepGridGeometry::rowOfNote(note); }

    std::unique_ptr<MidiSequencer> sequencer;
};

TEST_F(SequencerGridTest, ZoomGivesRowHeightsScrollUnitsAndItsBounds) {
    struct Case {
        int zoom, rowHeight, units;
    };
    for (const Case& c : {Case{14, 7, 50}, Case{16, 8, 55}, Case{20, 10, 69}, Case{32, 16, 110}}) {
        StepGridGeometry geometry(c.zoom);
        EXPECT_EQ(geometry.rowHeight(), c.rowHeight) << c.zoom;
        EXPECT_EQ(geometry.zoomedScrollUnits(), c.units) << c.zoom;
        // Every zoom's scroll area holds the whole grid.
        EXPECT_GE(geometry.zoomedScrollUnits() * StepGridGeometry::zoomedScrollPixelsY, geometry.gridBottom());
    }
    EXPECT_GE(StepGridGeometry::initialScrollUnits * StepGridGeometry::initialScrollPixels,
              StepGridGeometry().gridBottom());

    // Nine zoom-outs from 32 reach 14, where zooming out stops.
    StepGridGeometry geometry;
    EXPECT_EQ(geometry.zoom(), 32);
    EXPECT_FALSE(geometry.canZoomIn());
    int steps = 0;
    while (geometry.canZoomOut()) {
        geometry.setZoom(geometry.zoom() - StepGridGeometry::zoomStep);
        ++steps;
    }
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(geometry.zoom(), 14);
    EXPECT_TRUE(geometry.canZoomIn());
    geometry.setZoom(3);
    EXPECT_EQ(geometry.zoom(), 14);
    geometry.setZoom(99);
    EXPECT_EQ(geometry.zoom(), 32);
}

TEST_F(SequencerGridTest, CellsTruncateTowardZeroAndEdgesBelongToTheGrid) {
    StepGridGeometry geometry(20);  // rows 10 high
    struct Case {
        int x, y, step, row;
        bool inside;
    };
    for (const Case& c : {Case{28, 5, 0, 0, true}, Case{43, 14, 0, 0, true}, Case{44, 15, 1, 1, true},
                          Case{20, 0, 0, 0, true},  // less than a cell above and left: still step 0, row 0
                          Case{539, 1284, 31, 127, true}, Case{540, 100, 32, 9, false},
                          Case{100, 1285, 4, 128, false}, Case{11, 100, -1, 9, false}}) {
        int step = -9, row = -9;
        EXPECT_EQ(geometry.cellAt(c.x, c.y, step, row), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(step, c.step) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    EXPECT_EQ(StepGridGeometry::noteOfRow(0), 127);
    EXPECT_EQ(StepGridGeometry::noteOfRow(127), 0);
    EXPECT_EQ(StepGridGeometry::gridRight, 540);
    EXPECT_EQ(geometry.gridBottom(), 5 + 128 * 10);

    // Shapes at row height 16: m = 7.
    StepGridGeometry full;
    EXPECT_EQ(full.singleNote(), (std::vector<GridPoint>{{0, 7}, {8, 14}, {16, 7}, {8, 0}}));
    EXPECT_EQ(full.noteStartWithTie(), (std::vector<GridPoint>{{0, 7}, {8, 14}, {16, 14}, {16, 0}, {8, 0}}));
    EXPECT_EQ(full.tieBody(3), (std::vector<GridPoint>{{0, 0}, {0, 14}, {48, 14}, {48, 0}}));
    EXPECT_EQ(full.tieEnd(), (std::vector<GridPoint>{{0, 0}, {0, 14}, {8, 14}, {16, 7}, {8, 0}}));
}

TEST_F(SequencerGridTest, ClickPlacesAFullNoteAndDragGrowsAndShrinksTiesUpToTheNextNote) {
    StepGridGestures gestures(*sequencer);
    const int note = 60;
    sequencer->setStep(4, 9, note, 90);  // another note at step 9

    EXPECT_TRUE(gestures.leftPress(4, 3, rowOf(note), 100, false));
    EXPECT_EQ(gestures.tieLimit(), 9);
    EXPECT_EQ(row(4, note), (std::vector<int>{0, 0, 0, 127, 0, 0, 0, 0, 0, 90}));
    EXPECT_TRUE(gestures.motion(7, rowOf(note), 100));
    EXPECT_EQ(row(4, note), (std::vector<int>{0, 0, 0, 127, 255, 255, 255, 254, 0, 90}));
    EXPECT_TRUE(gestures.motion(5, rowOf(note), 100));
    EXPECT_EQ(row(4, note), (std::vector<int>{0, 0, 0, 127, 255, 254, 0, 0, 0, 90}));
    // Beyond step 8 the tie stops growing; onto or left of the start nothing happens.
    EXPECT_TRUE(gestures.motion(8, rowOf(note), 100));
    EXPECT_FALSE(gestures.motion(12, rowOf(note), 100));
    EXPECT_FALSE(gestures.motion(3, rowOf(note), 100));
    EXPECT_FALSE(gestures.motion(1, rowOf(note), 100));
    EXPECT_EQ(row(4, note), (std::vector<int>{0, 0, 0, 127, 255, 255, 255, 255, 254, 90}));
    gestures.release();
    EXPECT_EQ(gestures.gesture(), StepGesture::None);
    EXPECT_FALSE(gestures.motion(4, rowOf(note), 100));

    // A press on a note does nothing, and its drag neither.
    EXPECT_FALSE(gestures.leftPress(4, 9, rowOf(note), 100, false));
    EXPECT_FALSE(gestures.motion(11, rowOf(note), 100));
    EXPECT_EQ(row(4, note, 11), (std::vector<int>{0, 0, 0, 127, 255, 255, 255, 255, 254, 90, 0, 0}));

    // A note on the last step has nowhere to tie to; a drag from step 29 ends at step 31.
    EXPECT_TRUE(gestures.leftPress(4, 29, rowOf(note), 100, false));
    EXPECT_EQ(gestures.tieLimit(), 32);
    EXPECT_TRUE(gestures.motion(31, rowOf(note), 100));
    EXPECT_FALSE(gestures.motion(40, rowOf(note), 100));
    EXPECT_EQ(sequencer->getStep(4, 31, note), 254);
    EXPECT_TRUE(gestures.leftPress(5, 31, rowOf(note), 100, false));
    EXPECT_FALSE(gestures.motion(32, rowOf(note), 100));
}

TEST_F(SequencerGridTest, RightDragSoftensWithinTheVelocityRangeFromAnyStepOfTheNote) {
    StepGridGestures gestures(*sequencer);
    const int note = 70;
    sequencer->setStep(0, 2, note, 127);
    sequencer->setStep(0, 3, note, 255);
    sequencer->setStep(0, 4, note, 254);

    // Up 30 from full velocity would pass 127: nothing; down 30 gives 97.
    gestures.rightPress(0, 2, rowOf(note), 200);
    EXPECT_FALSE(gestures.motion(2, rowOf(note), 170));
    EXPECT_EQ(sequencer->getStep(0, 2, note), 127);
    EXPECT_TRUE(gestures.motion(2, rowOf(note), 200));
    EXPECT_EQ(sequencer->getStep(0, 2, note), 97);
    gestures.release();

    // From a tie step the note's start is edited, a pixel at a time.
    gestures.rightPress(0, 4, rowOf(note), 50);
    for (int y = 49; y >= 40; --y) gestures.motion(9, 0, y);
    EXPECT_EQ(sequencer->getStep(0, 2, note), 107);
    EXPECT_EQ(sequencer->getStep(0, 4, note), 254);
    // Down to 0 turns the note into a rest, never below.
    gestures.motion(9, 0, 147);
    EXPECT_EQ(sequencer->getStep(0, 2, note), 0);
    EXPECT_FALSE(gestures.motion(9, 0, 150));
    gestures.release();

    // An empty cell or a tie after a rest is nothing to soften.
    gestures.rightPress(0, 3, rowOf(note), 50);
    EXPECT_FALSE(gestures.allowed());
    gestures.rightPress(0, 20, rowOf(note), 50);
    EXPECT_FALSE(gestures.allowed());
}

TEST_F(SequencerGridTest, EraseTakesWholeNotesAndStaysInsideTheRow) {
    StepGridGestures gestures(*sequencer);
    const int note = 10;
    // A note at 1 tied to 4, another at 6 tied through the last step.
    const std::vector<std::pair<int, int>> bytes = {{1, 100}, {2, 255}, {3, 255}, {4, 254}, {6, 50}};
    for (auto [step, value] : bytes) sequencer->setStep(2, step, note, static_cast<std::uint8_t>(value));
    for (int step = 7; step < 32; ++step) sequencer->setStep(2, step, note, 255);

    // A middle click on a tie removes the whole note.
    EXPECT_TRUE(gestures.middlePress(2, 3, rowOf(note), 0));
    EXPECT_EQ(row(2, note, 6), (std::vector<int>{0, 0, 0, 0, 0, 0, 50}));
    gestures.release();
    // A note tied to the end is erased up to step 31 and no further.
    EXPECT_TRUE(gestures.middlePress(2, 31, rowOf(note), 0));
    for (int step = 0; step < 32; ++step) EXPECT_EQ(sequencer->getStep(2, step, note), 0) << step;
    gestures.release();

    // Control-drag erases at each cell it passes, not at the press.
    sequencer->setStep(2, 5, 11, 80);
    sequencer->setStep(2, 5, 12, 80);
    EXPECT_FALSE(gestures.leftPress(2, 5, rowOf(11), 0, true));
    EXPECT_EQ(sequencer->getStep(2, 5, 11), 80);
    EXPECT_TRUE(gestures.motion(5, rowOf(11), 0));
    EXPECT_TRUE(gestures.motion(5, rowOf(12), 0));
    EXPECT_FALSE(gestures.motion(40, rowOf(12), 0));
    EXPECT_EQ(sequencer->getStep(2, 5, 11), 0);
    EXPECT_EQ(sequencer->getStep(2, 5, 12), 0);

    // Outside the grid, and on the silent pattern, nothing is edited.
    EXPECT_FALSE(gestures.leftPress(2, -1, rowOf(note), 0, false));
    EXPECT_FALSE(gestures.leftPress(2, 32, rowOf(note), 0, false));
    EXPECT_FALSE(gestures.leftPress(2, 0, 128, 0, false));
    EXPECT_FALSE(gestures.leftPress(MidiSequencer::silentPattern, 0, rowOf(note), 0, false));
    EXPECT_EQ(sequencer->getStep(MidiSequencer::silentPattern, 0, note), 0);
}

TEST_F(SequencerGridTest, GridEditsMarkTheModuleModified) {
    sequencer->setModified(false);
    StepGridGestures gestures(*sequencer);
    gestures.leftPress(0, 0, 0, 0, false);
    EXPECT_TRUE(sequencer->isModified());
}

TEST_F(SequencerGridTest, PlaylistTableOfANewModule) {
    PlayListTable table(*sequencer);
    EXPECT_EQ(table.columnCount(), 16);
    EXPECT_EQ(PlayListTable::rowLabel(0), "Channel 1");
    EXPECT_EQ(PlayListTable::rowLabel(15), "Channel 16");
    EXPECT_EQ(PlayListTable::rowLabel(16), "BPM");
    EXPECT_EQ(PlayListTable::rowLabel(17), "Nb of steps");
    EXPECT_EQ(PlayListTable::columnLabel(0), "1");
    EXPECT_EQ(PlayListTable::typeName(16), "double");
    EXPECT_EQ(PlayListTable::typeName(17), "long");
    const std::string choice = PlayListTable::typeName(3);
    EXPECT_EQ(choice.substr(0, 13), "choice:1,2,3,");
    EXPECT_EQ(choice.substr(choice.size() - 8), ",64,none");
    for (int column = 0; column < 16; ++column) {
        for (int row = 0; row < 16; ++row) EXPECT_EQ(table.valueText(row, column), "none");
        EXPECT_EQ(table.valueText(16, column), "120");
        EXPECT_EQ(table.valueText(17, column), "32");
        EXPECT_EQ(table.valueAsLong(17, column), 32);
        EXPECT_EQ(table.valueAsLong(3, column), 1);
    }
    EXPECT_EQ(table.valueText(0, 16), "none") << "a column past the list";
    EXPECT_EQ(table.lengthText(), "16");
    EXPECT_EQ(table.startText(), "1");
    EXPECT_EQ(table.endText(), "16");
    EXPECT_EQ(table.defaultBpmText(), "120.000");
    EXPECT_EQ(table.defaultStepsText(), "32");
}

TEST_F(SequencerGridTest, PlaylistCellsTakeOnlyWhatTheirRowAccepts) {
    PlayListTable table(*sequencer);
    struct Case {
        int row;
        std::string text;
        bool taken;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {2, "12", true, "12"},        {2, "NoNe", true, "none"},  {2, "64", true, "64"},
        {2, "65", false, "64"},       {2, "0", false, "64"},      {2, "x", false, "64"},
        {16, "999.99", true, "999.99"}, {16, "999.999", false, "999.99"}, {16, "0", false, "999.99"},
        {16, "-5", false, "999.99"},  {16, "133.333", true, "133.33"}, {16, "0.001", false, "133.33"},
        {16, "abc", false, "133.33"}, {17, "7", false, "32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.setValueText(c.row, 0, c.text), c.taken) << c.row << " " << c.text;
        EXPECT_EQ(table.valueText(c.row, 0), c.shown) << c.row << " " << c.text;
    }
    // Steps go as numbers, 1..32; other rows take none.
    EXPECT_TRUE(table.setValueAsLong(17, 0, 7));
    EXPECT_FALSE(table.setValueAsLong(17, 0, 33));
    EXPECT_FALSE(table.setValueAsLong(17, 0, 0));
    EXPECT_FALSE(table.setValueAsLong(5, 0, 7));
    EXPECT_EQ(table.valueAsLong(17, 0), 7);
    EXPECT_FALSE(table.setValueText(0, 16, "3")) << "an event that does not exist";

    // "12" plays pattern index 11 on that channel; "none" silences it.
    table.setValueText(4, 1, "12");
    EXPECT_EQ(sequencer->getPlayList()[1].patterns[4], 11);
    table.setValueText(4, 1, "none");
    EXPECT_EQ(sequencer->getPlayList()[1].patterns[4], MidiSequencer::silentPattern);
}

TEST_F(SequencerGridTest, PlaylistBoxesRefuseWhatTheSequencerRefuses) {
    PlayListTable table(*sequencer);
    sequencer->setModified(false);

    // Length: 1 to the most events; zero, larger and non-numbers are refused.
    EXPECT_TRUE(table.setLengthText("20"));
    EXPECT_EQ(table.columnCount(), 20);
    EXPECT_TRUE(sequencer->isModified());
    EXPECT_EQ(table.valueText(0, 19), "none");
    for (const char* refused : {"0", "abc", "-3", "4097", "", "3x"}) {
        EXPECT_FALSE(table.setLengthText(refused)) << refused;
        EXPECT_EQ(table.lengthText(), "20") << refused;
    }
    EXPECT_TRUE(table.setLengthText("4096"));
    EXPECT_TRUE(table.setLengthText("10"));
    EXPECT_EQ(table.endText(), "10") << "the end follows a shrink";

    // Start and end keep start <= end.
    EXPECT_TRUE(table.setEndText("3"));
    EXPECT_FALSE(table.setStartText("5"));
    EXPECT_EQ(table.startText(), "1");
    EXPECT_TRUE(table.setStartText("3"));
    EXPECT_FALSE(table.setEndText("2"));
    EXPECT_FALSE(table.setEndText("11"));
    EXPECT_FALSE(table.setStartText("x"));

    // Default tempo and steps reach every event.
    EXPECT_FALSE(table.setDefaultBpmText("1000"));
    EXPECT_FALSE(table.setDefaultBpmText("0"));
    EXPECT_FALSE(table.setDefaultBpmText("nan"));
    EXPECT_TRUE(table.setDefaultBpmText("140"));
    EXPECT_EQ(table.defaultBpmText(), "140.000");
    for (int column = 0; column < table.columnCount(); ++column) EXPECT_EQ(table.valueText(16, column), "140");
    EXPECT_FALSE(table.setDefaultStepsText("33"));
    EXPECT_TRUE(table.setDefaultStepsText("12"));
    EXPECT_EQ(table.valueText(17, 9), "12");
}

}  // namespace
}  // namespace sarnox
