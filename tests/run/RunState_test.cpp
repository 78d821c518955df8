#include "run/RunState.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The displays' starting text is where the last change starts: RD looks it up as relay 0.
TEST(RunState, StartsWithTheTextsTheWindowShowsAtStart)
{
    const RunState state;
    EXPECT_EQ(state.headText(), "0000");
    EXPECT_EQ(state.selectedText(), "0500");
    EXPECT_EQ(state.lastChange().relay, kDisplaysStartingText);
    EXPECT_EQ(state.lastChange().edge, kDisplaysStartingText);
    EXPECT_FALSE(state.lastChange().colour);
    EXPECT_TRUE(state.lastChange().comment.isEmpty());
    EXPECT_EQ(state.cell(0, 1), "0000");
    EXPECT_EQ(state.cell(0, 10), "0900");
    EXPECT_EQ(state.linkStatus().kind, LinkStatus::Kind::Stopped);
}

// Texts are state: the head set to the text it holds runs no head change, which the step
// buttons at their limits and the remote "CF" rely on.
TEST(RunState, AHeadSetToTheTextItHoldsChangesNothing)
{
    RunState state;
    const QSignalSpy changed(&state, &RunState::headChanged);
    state.setHeadText(QStringLiteral("0000"));
    EXPECT_EQ(changed.count(), 0);
    state.setHeadText(QStringLiteral("1000"));
    state.setHeadText(QStringLiteral("1000"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state.head(), 1000);
    state.setHeadText(QStringLiteral("12abc"));
    EXPECT_EQ(state.head(), 0) << "a text that is no number is head 0";
}

// A new head device leaves no last change behind: relay, ON/OFF and comment go together.
TEST(RunState, ClearingTheLastChangeTakesItsCommentToo)
{
    RunState state;
    state.showLastChange(QStringLiteral("0003"), Edge::On);
    state.showLastChangeComment(QStringLiteral("搬送モーター"));
    state.clearLastChange();
    EXPECT_TRUE(state.lastChange().relay.isEmpty());
    EXPECT_TRUE(state.lastChange().edge.isEmpty());
    EXPECT_TRUE(state.lastChange().comment.isEmpty());
    EXPECT_EQ(state.lastChange().colour, Edge::On) << "the colour stays until the next change";
}

// The outcome of an inversion colours the selection until the next selection, also of the
// same relay.
TEST(RunState, ASelectionForgetsTheOutcomeOfTheLastInversion)
{
    RunState state;
    const QSignalSpy changed(&state, &RunState::selectedChanged);
    state.setSelectedText(QStringLiteral("0500"));
    EXPECT_EQ(changed.count(), 0);
    state.setInversion(InversionOutcome::NowOn);
    state.setSelectedText(QStringLiteral("0500"));
    EXPECT_FALSE(state.inversion());
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace orvanel
