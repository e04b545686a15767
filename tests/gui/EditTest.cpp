// The edit widget: typing under a limit and the forbidden characters, the undo history and its depth, word
// deletion and line starts, selection with Shift and the mouse, the clipboard with non-ASCII text, and the
// focus actions.

#include "FormsFixture.h"

#include "core/KeyCodes.h"
#include "gui/BaseWindow.h"
#include "gui/widgets/EditWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "platform/Clipboard.h"
#include "tests/support/GLTestWindow.h"

using namespace kx;
using namespace kx::test;
using gui::CBaseWidget;
using gui::CEditWidget;
using Strings = std::vector<std::string>;

namespace {

constexpr int Ctrl = CBaseWidget::ControlPressed;
constexpr int Shift = CBaseWidget::ShiftPressed;

// Makes an edit without a template, and so without a font. SetText leaves the caret behind the
// text, so characters typed next are appended to it.
boost::intrusive_ptr<CEditWidget> PlainEdit(CBaseWidget& parent, const std::u16string& text = u"")
{
    boost::intrusive_ptr<CEditWidget> edit(new CEditWidget);
    parent.AddWidget(edit);
    edit->SetText(text);
    return edit;
}

// The result of OnChar is ignored: a refused character is simply missing from the text, and typing
// goes on with the next one.
void Type(CEditWidget& edit, std::u16string_view text)
{
    for (char16_t c : text)
        edit.OnChar(c, 0, 0, false);
}

} // namespace

using EditTest = FormsFixture;

TEST_F(EditTest, TypingKeepsTheLimitRefusesForbiddenCharactersAndReplacesTheSelection)
{
    auto edit = PlainEdit(*parent, u"abc");
    edit->SetMaxChars(3);
    // The text already fills the limit of 3 and nothing is selected that the letter could replace.
    EXPECT_FALSE(edit->OnChar(u'd', 0, 0, false));
    EXPECT_EQ(edit->GetText(), u"abc");

    // A limit of 0 means no limit: the text grows to five characters below.
    edit->SetMaxChars(0);
    // The forbidden characters are static and hold for every edit, so each test that sets them
    // clears them again at its end.
    CEditWidget::SetForbiddenChars(u"q");
    struct Case {
        char16_t c;
        bool taken;
    };
    // The full stop and the comma are refused although only q is on the list, so the common rule
    // covers them by itself. Code 10 is the line break.
    for (const Case& c :
         {Case{u'.', false}, Case{u',', false}, Case{u'q', false}, Case{10, false}, Case{u' ', true}, Case{u'7', true}})
        EXPECT_EQ(edit->OnChar(c.c, 0, 0, false), c.taken) << int(c.c);
    CEditWidget::SetForbiddenChars(u"");
    EXPECT_EQ(edit->GetText(), u"abc 7");
    // The key counts as handled even though the text stays as it was.
    EXPECT_TRUE(edit->OnKeyDown(core::KX_RETURN, 0, 0, false));
    EXPECT_EQ(edit->GetText(), u"abc 7") << "a single-line edit takes no line break";

    parent->actions.clear();
    edit->SetText(u"abcd");
    // The end of a selection is exclusive: 1 to 3 covers "bc", and the caret goes to the end, 3.
    // Typing x then gives "axd" with the caret behind the new letter, at 2.
    edit->SelectText(1, 3);
    ASSERT_EQ(edit->GetCaretPos(), 3);
    EXPECT_TRUE(edit->OnChar(u'x', 0, 0, false));
    EXPECT_EQ(edit->GetText(), u"axd");
    EXPECT_EQ(edit->GetCaretPos(), 2);
    EXPECT_EQ(parent->Names().front(), "text_changed");
}

// A name field lists what it takes beyond letters and digits: the space that the game forbids for every edit, the
// hyphen and the apostrophe. Other fields keep the common rule.
TEST_F(EditTest, AFieldsOwnAllowedCharactersPassTheRuleForEveryEdit)
{
    CEditWidget::SetForbiddenChars(u" ");
    boost::intrusive_ptr<CEditWidget> name(new CEditWidget);
    // Without a font: the test font has too few glyphs for names.
    name->Load(docs.Load(R"(<edit_widget allowed_chars=" -'"/>)"), *templates);
    parent->AddWidget(name);
    EXPECT_EQ(name->GetAllowedChars(), u" -'");
    auto plain = PlainEdit(*parent);
    auto unicode = PlainEdit(*parent);
    // The list here also has the typographic apostrophe, which is a different character from the
    // plain one.
    unicode->SetAllowedChars(u" -'\u2019");
    for (std::u16string_view typed : {u"Jean-Luc", u"Mary Ann", u"O'Neil"}) {
        name->SetText(u"");
        Type(*name, typed);
        EXPECT_EQ(name->GetText(), typed);
        plain->SetText(u"");
        Type(*plain, typed);
        // Each of the three names holds exactly one mark that is not a letter, so exactly one
        // character goes missing: "Mary Ann" becomes "MaryAnn".
        EXPECT_EQ(plain->GetText().size(), typed.size() - 1) << "a field without the list refuses the mark";
    }
    // The accented letters pass as letters without being listed; the comma and the line break are
    // neither letters nor on the list.
    Type(*unicode, u"Zo\u00eb \u00c5ngstr\u00f6m, O\u2019Neil\n");
    EXPECT_EQ(unicode->GetText(), u"Zo\u00eb \u00c5ngstr\u00f6m O\u2019Neil") << "no comma, no line break";
    CEditWidget::SetForbiddenChars(u"");
}

TEST_F(EditTest, UndoAndRedoWalkTheHistoryWhichKeepsFortyOneStates)
{
    auto edit = PlainEdit(*parent);
    // The history now holds three states: the empty text, "a" and "ab". Two undos therefore reach
    // the first state and a third changes nothing.
    Type(*edit, u"ab");
    const auto key = [&](char k) { return edit->OnKeyDown(k, Ctrl, 0, false); };
    key('Z');
    EXPECT_EQ(edit->GetText(), u"a");
    key('Z');
    EXPECT_EQ(edit->GetText(), u"");
    key('Z');
    EXPECT_EQ(edit->GetText(), u"") << "the first state cannot be undone";
    key('Y');
    EXPECT_EQ(edit->GetText(), u"a");
    key('Y');
    EXPECT_EQ(edit->GetText(), u"ab");

    // Undo and redo keep the caret's index: it stayed at 0 from the empty text.
    key('Z');
    Type(*edit, u"c");
    EXPECT_EQ(edit->GetText(), u"ca");
    key('Y');
    // The history was "", "a", "ab" with "a" current. Typing replaced "ab" by "ca", so there is
    // nothing left to redo, and one undo leads back to "a".
    EXPECT_EQ(edit->GetText(), u"ca") << "typing after an undo drops the undone states";
    key('Z');
    EXPECT_EQ(edit->GetText(), u"a");

    auto deep = PlainEdit(*parent);
    Type(*deep, std::u16string(50, u'x'));
    int undos = 0;
    while (deep->GetHistory().CanUndo()) {
        deep->OnKeyDown('Z', Ctrl, 0, false);
        ++undos;
    }
    // Fifty letters make 51 states with the empty text. The 41 kept are those of 10 to 50 letters,
    // which allows 40 steps back and ends at 10 letters.
    EXPECT_EQ(undos, 40);
    EXPECT_EQ(deep->GetText(), std::u16string(10, u'x'));
    // An edit made at the oldest state of a full history is undone back to that state.
    Type(*deep, u"y");
    // All 41 places are still taken when the letter is typed. The undone states have to go before
    // the depth is enforced; the other way round, the oldest state would be pushed out and there
    // would be nothing to return to.
    ASSERT_TRUE(deep->GetHistory().CanUndo()) << "the edit after undoing to the oldest state cannot be undone";
    deep->OnKeyDown('Z', Ctrl, 0, false);
    EXPECT_EQ(deep->GetText(), std::u16string(10, u'x'));
    EXPECT_FALSE(deep->GetHistory().CanUndo());

    // Text given at construction is not a state of the history.
    boost::intrusive_ptr<CEditWidget> given(
        new CEditWidget(graphics::CImage(), graphics::CImage(), u"abc", nullptr, {}, "", 0, 0));
    Type(*given, u"d");
    // The typed letter makes the first recorded state, so no earlier one exists to go back to.
    EXPECT_FALSE(given->GetHistory().CanUndo());
}

TEST_F(EditTest, WordDeletionAndLineStartsFollowSpacesPunctuationAndLineBreaks)
{
    struct Case {
        const char16_t* text;
        int caret;
        int key;
        int state;
        const char16_t* after;
        int caretAfter;
    };
    // Ctrl with Backspace also takes the one separator before the word, so "one,two" becomes
    // "one", while Ctrl with Delete stops in front of the space. Home goes just behind the
    // previous line break and End just before the next one. Page Up goes to the start of the whole
    // text, not of the line.
    const Case cases[] = {
        {u"hello world", 11, core::KX_BACK, Ctrl, u"hello", 5},
        {u"hello world", 0, core::KX_DELETE, Ctrl, u" world", 0},
        {u"one,two", 7, core::KX_BACK, Ctrl, u"one", 3},
        {u"word", 4, core::KX_BACK, Ctrl, u"", 0},
        {u"ab", 2, core::KX_BACK, 0, u"a", 1},
        {u"ab", 0, core::KX_DELETE, 0, u"b", 0},
        {u"ab\ncd", 5, core::KX_HOME, 0, u"ab\ncd", 3},
        {u"\nab", 2, core::KX_HOME, 0, u"\nab", 1},
        {u"ab\ncd", 1, core::KX_END, 0, u"ab\ncd", 2},
        {u"ab\ncd", 4, core::KX_PGUP, 0, u"ab\ncd", 0},
    };
    for (const Case& c : cases) {
        auto edit = PlainEdit(*parent, c.text);
        // Equal ends place the caret without selecting anything; otherwise the deleting keys would
        // remove the selection instead.
        edit->SelectText(c.caret, c.caret);
        EXPECT_TRUE(edit->OnKeyDown(c.key, c.state, 0, false));
        EXPECT_EQ(edit->GetText(), c.after) << int(c.key);
        EXPECT_EQ(edit->GetCaretPos(), c.caretAfter) << int(c.key);
    }
    auto empty = PlainEdit(*parent);
    // With no text there is nowhere to go, and the key is reported as not handled.
    EXPECT_FALSE(empty->OnKeyDown(core::KX_HOME, 0, 0, false));
    EXPECT_FALSE(empty->OnKeyDown(core::KX_END, 0, 0, false));
}

TEST_F(EditTest, ShiftAndTheMouseSelectAndTheFocusShowsTheCaret)
{
    // The window keeps track of the focused widget, so the parent has to be inside one for the
    // focus to be gained and lost.
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow("w"));
    window->AddWidget(parent);
    boost::intrusive_ptr<CEditWidget> edit(new CEditWidget);
    edit->Load(docs.Load(R"(<edit_widget edit_template="edit" text="ABAB"/>)"), *templates);
    parent->AddWidget(edit);
    ASSERT_TRUE(edit->GetFont());
    EXPECT_EQ(edit->GetSize().X, 120);
    EXPECT_EQ(edit->GetCaretPos(), 4);
    EXPECT_TRUE(edit->GetCaret()->HasAnyFlag(CBaseWidget::FlagHidden));

    // Glyphs are 10 wide from the left inset of 4: a press at 26 is on the left half of the third letter.
    parent->actions.clear();
    EXPECT_TRUE(edit->OnMouseDown({26, 12}, CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(parent->Names(), Strings{"got_focus"});
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_FALSE(edit->GetCaret()->HasAnyFlag(CBaseWidget::FlagHidden));
    EXPECT_EQ(edit->GetCaretPos(), 2);
    EXPECT_EQ(edit->GetCaret()->GetOffset().X, 4 + 20 - 1) << "centred on the gap before the third letter";
    // The four letters end at 4 + 4 * 10 = 44, so a drag to 60 stops at the last gap, 4. The
    // anchor stays at 2, where the button went down.
    edit->OnMouseMove({60, 12}, 0, true);
    edit->OnMouseUp({60, 12}, CBaseWidget::LeftButton, 0, true);
    EXPECT_EQ(edit->GetSelectionStart(), 2);
    EXPECT_EQ(edit->GetSelectionEnd(), 4) << "the drag ran past the end";
    edit->OnMouseMove({4, 12}, 0, true);
    EXPECT_EQ(edit->GetSelectionEnd(), 4) << "released: the selection stays";

    // The anchor is the end away from the caret: two steps left shrink the selection to nothing, a third grows it.
    for (int step = 0; step < 3; ++step)
        edit->OnKeyDown(core::KX_LEFT, Shift, 0, false);
    // From the selection 2 to 4 with the caret at 4, the steps give 2 to 3, then nothing at 2,
    // then 1 to 2 with the caret on the left.
    EXPECT_EQ(edit->GetSelectionStart(), 1);
    EXPECT_EQ(edit->GetSelectionEnd(), 2);
    EXPECT_EQ(edit->GetCaretPos(), 1);
    // A press with Shift moves only the caret and keeps the anchor at 2. The point 6 lies in the
    // left half of the first letter, so the caret goes to 0.
    edit->OnMouseDown({6, 12}, CBaseWidget::LeftButton, Shift, false);
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 2);

    parent->actions.clear();
    window->SetChildFocused(nullptr);
    EXPECT_EQ(parent->Names(), Strings{"lost_focus"});
    EXPECT_TRUE(edit->GetCaret()->HasAnyFlag(CBaseWidget::FlagHidden));
    // Losing the focus also drops the selection that the press with Shift had left.
    EXPECT_EQ(edit->GetSelectionStart(), edit->GetSelectionEnd());
}

TEST_F(EditTest, AWindowOpensWithItsFirstShownEnabledFieldFocused)
{
    // Fields in load order: hidden, disabled, then two that take typing, the first of them inside a group.
    const int flags[] = {CBaseWidget::FlagHidden, CBaseWidget::FlagDisabled, 0, 0};
    boost::intrusive_ptr<gui::CBaseWindow> main(new gui::CBaseWindow("main")), form(new gui::CBaseWindow("form"));
    boost::intrusive_ptr<gui::CWidget> group(new gui::CWidget("group", 0, 0));
    std::vector<boost::intrusive_ptr<CEditWidget>> fields;
    for (const int flag : flags) {
        fields.emplace_back(new CEditWidget);
        fields.back()->Load(docs.Load(R"(<edit_widget edit_template="edit"/>)"), *templates);
        fields.back()->AddFlags(flag);
        // The third field lies one level deeper than the others, so the search for the first
        // usable field has to enter groups and not only look at the window's direct children.
        if (fields.size() == 3) {
            group->AddWidget(fields.back());
            form->AddWidget(group);
        } else {
            form->AddWidget(fields.back());
        }
    }
    main->AddChildWindow(form);
    // Opening the form as a child window set the focus; nothing in the test asked for it before
    // this point.
    EXPECT_EQ(form->GetFocusedWidget(), fields[2].get());
    EXPECT_TRUE(fields[2]->IsFocused());
    EXPECT_FALSE(fields[3]->IsFocused());

    // Typing reaches it through the window above, with no click on the field.
    EXPECT_TRUE(main->OnChar('A', 0, 0, false));
    EXPECT_EQ(fields[2]->GetText(), u"A");

    // A window that has its focus already keeps it when it opens again.
    main->RemoveChildWindow();
    // The last field is chosen on purpose: if opening searched again, the focus would jump back to
    // the third one.
    form->SetChildFocused(fields[3].get());
    main->AddChildWindow(form);
    EXPECT_EQ(form->GetFocusedWidget(), fields[3].get());
}

TEST_F(EditTest, TheClipboardCarriesNonAsciiTextAndPastingKeepsTheLimit)
{
    CGLTestWindow video(16, 16); // the clipboard lives with the display
    if (!video.Ready())
        GTEST_SKIP() << "no display: " << video.Error();
    auto edit = PlainEdit(*parent, u"Grüße, мир, 世界");
    // Select all, cut and paste twice. The first paste leaves the caret behind the text with
    // nothing selected, so the second one appends and the text appears doubled.
    EXPECT_TRUE(edit->OnKeyDown('A', Ctrl, 0, false));
    EXPECT_TRUE(edit->OnKeyDown('X', Ctrl, 0, false));
    EXPECT_EQ(edit->GetText(), u"");
    EXPECT_TRUE(edit->OnKeyDown('V', Ctrl, 0, false));
    EXPECT_TRUE(edit->OnKeyDown('V', Ctrl, 0, false));
    EXPECT_EQ(edit->GetText(), u"Grüße, мир, 世界Grüße, мир, 世界");

    auto limited = PlainEdit(*parent, u"ab");
    limited->SetMaxChars(3);
    ASSERT_TRUE(misc::WriteWindowsClipboardAsText(u"xyz"));
    limited->OnKeyDown('V', Ctrl, 0, false);
    // One place is left under the limit of 3, so only the first of the three characters is taken
    // instead of the whole paste being refused.
    EXPECT_EQ(limited->GetText(), u"abx");
    EXPECT_EQ(limited->GetCaretPos(), 3);
    limited->OnKeyDown('V', Ctrl, 0, false);
    EXPECT_EQ(limited->GetText(), u"abx") << "full, nothing selected: nothing pasted";
    ASSERT_TRUE(misc::WriteWindowsClipboardAsText(u"."));
    // Replacing the selected "b" frees one place in the full field, so the paste goes in where the
    // one before it could not.
    limited->SelectText(1, 2);
    limited->OnKeyDown('V', Ctrl, 0, false);
    EXPECT_EQ(limited->GetText(), u"a.x") << "punctuation arrives by paste";

    // The switch is static and holds for every edit, so it is turned on again for the tests that
    // follow.
    CEditWidget::EnableClipboard(false);
    EXPECT_FALSE(limited->OnKeyDown('C', Ctrl, 0, false));
    EXPECT_FALSE(limited->OnKeyDown('V', Ctrl, 0, false));
    CEditWidget::EnableClipboard(true);
}

TEST_F(EditTest, AnEditWithoutAFontKeepsItsCaretAtTheOrigin)
{
    auto edit = PlainEdit(*parent, u"abc");
    EXPECT_EQ(edit->GetCaret()->GetOffset(), misc::Vector<float>(0, 0));
    // Without a font there are no glyph widths to measure the point against, so every place would
    // map to the start of the text; 50 stands for one well to the right.
    EXPECT_EQ(edit->HitTest({50, 5}), 0);
}

TEST_F(EditTest, UpAndDownKeysWalkTheLinesAndTheScrollBarFollowsTheCaret)
{
    const auto& looks = docs.Load(R"(<GUITemplates>
        <scroll_template id="across" vertical="false" back_image="box" thumb_image="thumb" top_image="caret"
            bottom_image="caret"/>
        <edit_template id="lines" font="labelfont"><horizontal_scroll scroll_template="across"/></edit_template>
      </GUITemplates>)");
    boost::intrusive_ptr<CEditWidget> edit(new CEditWidget);
    edit->Load(docs.Load(R"(<edit_widget edit_template="lines" multiline="true" horz_scroll="true"/>)"), looks);
    parent->AddWidget(edit);
    edit->SetText(u"AB\nBA");
    // Two letters, the line break and two letters: the line break takes an index of its own, and
    // the second line starts at 3.
    ASSERT_EQ(edit->GetCaretPos(), 5);
    edit->SelectText(4, 4);
    EXPECT_TRUE(edit->OnKeyDown(core::KX_UP, 0, 0, false));
    EXPECT_EQ(edit->GetCaretPos(), 1) << "above the gap after the first letter of the second line";
    EXPECT_TRUE(edit->OnKeyDown(core::KX_DOWN, 0, 0, false));
    // Going down restores the same horizontal place: one letter into the line that starts at 3.
    EXPECT_EQ(edit->GetCaretPos(), 4);
    EXPECT_TRUE(edit->OnKeyDown(core::KX_DOWN, 0, 0, false));
    EXPECT_EQ(edit->GetCaretPos(), 5) << "on the last line the key goes to the end";
    EXPECT_TRUE(edit->OnKeyDown(core::KX_RETURN, 0, 0, false));
    EXPECT_EQ(edit->GetText(), u"AB\nBA\n") << "a multi-line edit takes the line break";

    gui::CScrollWidget* bar = edit->GetHorizontalScroll();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetValue(), 0);
    // The field is made narrower than the text to come, so that the caret at the end can be shown
    // only by scrolling.
    edit->SetSize(100, 40);
    edit->SetText(std::u16string(30, u'A')); // 300 pixels in a field of 100
    const float visible = edit->GetSize().X;
    EXPECT_GT(bar->GetValue(), 0) << "the caret at the end is scrolled into view";
    // The caret's offset is measured in the field after scrolling; without it the caret would be
    // at 300, far outside.
    EXPECT_LE(edit->GetCaret()->GetOffset().X, visible);
    edit->OnKeyDown(core::KX_PGUP, 0, 0, false);
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(edit->GetCaret()->GetOffset().X, 0) << "back at the text's left edge (the caret has no image)";
}
