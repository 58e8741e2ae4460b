// Find and replace in the statement memo: wrapping, letter case, replacing
// one match and all of them, and what the title says.

#include "ui/editors/FindF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// An ASCII text with a selection; finds ignoring ASCII letter case.
class TTextTarget : public TFindTarget {
 public:
  explicit TTextTarget(std::string text) : Text(std::move(text)) {}
  // Lowercases both the whole text and the needle on every call, then searches from `from`, so "AB
  // x ab" with needle "ab" from 0 gives 0. The length handed back is always the needle's size, and
  // -1 means no match at or after `from`.
  int Find(const std::string& needle, int from, int& length) const override {
    length = static_cast<int>(needle.size());
    const auto lower = [](std::string s) {
      // The cast to unsigned char keeps std::tolower defined for bytes above 127. Under the
      // default C locale only A to Z are folded.
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
      return s;
    };
    const std::size_t at = lower(Text).find(lower(needle), static_cast<std::size_t>(from));
    return at == std::string::npos ? -1 : static_cast<int>(at);
  }
  int SelStart() const override { return Start; }
  int SelLength() const override { return Length; }
  void Select(int start, int length) override {
    Start = start;
    Length = length;
  }
  // Leaves an empty selection just after the inserted text and counts each call, so tests can tell
  // how many replacements were made.
  void ReplaceSelection(const std::string& text) override {
    Text.replace(static_cast<std::size_t>(Start), static_cast<std::size_t>(Length), text);
    Start += static_cast<int>(text.size());
    Length = 0;
    ++Replacements;
  }
  int LengthOf(const std::string& text) const override { return static_cast<int>(text.size()); }
  std::string Text;
  int Start = 0, Length = 0, Replacements = 0;
};

class Find : public testing::Test {
 protected:
  // The form reads Target and both texts only when the button is clicked, so they are set first.
  void Run(TTextTarget& target, TFindF::TAction action, const std::string& find, const std::string& replace = "") {
    form.Target = &target;
    form.FindText = find;
    form.ReplaceText = replace;
    form.FindBtnClick(action);
  }
  TFindF form;
};

using A = TFindF::TAction;

// The caret at 7 is the end of "AB x ab", so no match lies after it. The search wraps to "AB" at
// 0. The next search starts past that match and finds "ab" at 5.
TEST_F(Find, FindNextIgnoresCaseAndWrapsOnce) {
  TTextTarget target("AB x ab");
  target.Select(7, 0);
  Run(target, A::FindNext, "ab");
  EXPECT_EQ(target.Start, 0);
  EXPECT_EQ(target.Length, 2);
  EXPECT_EQ(form.Caption, "検索・置換 - \"ab\" を検索しました。");
  Run(target, A::FindNext, "ab");
  EXPECT_EQ(target.Start, 5);
}

TEST_F(Find, AMissingTextIsReportedAndChangesNothing) {
  for (const A action : {A::FindNext, A::Replace, A::ReplaceAll}) {
    TTextTarget target("abc");
    target.Select(1, 1);
    Run(target, action, "zz", "y");
    EXPECT_EQ(target.Text, "abc");
    EXPECT_EQ(target.Start, 1);
    EXPECT_EQ(target.Length, 1);
    EXPECT_EQ(form.Caption, "検索・置換 - \"zz\" が見つかりません。");
  }
}

// "x" at 0 does not match "A", so it is left alone. The "a" at 1 becomes "b", and the next "a", at
// 4, is selected. Later the selected "a" at 7 is replaced; the search from 8 wraps back to 4.
TEST_F(Find, ReplaceChangesTheNextMatchAndSelectsTheOneAfter) {
  TTextTarget target("xa ya za");
  target.Select(0, 1);  // "x" is no match
  Run(target, A::Replace, "A", "b");
  EXPECT_EQ(target.Text, "xb ya za");
  EXPECT_EQ(target.Start, 4);
  EXPECT_EQ(target.Length, 1);
  EXPECT_EQ(form.Caption, "検索・置換 - \"A\" を置換しました。");
  // The selected match is the one replaced; the next search wraps.
  target.Select(7, 1);
  Run(target, A::Replace, "a", "c");
  EXPECT_EQ(target.Text, "xb ya zc");
  EXPECT_EQ(target.Start, 4);
}

// "a" becomes "aa" three times, not repeatedly, even though each replacement contains the needle
// again.
TEST_F(Find, ReplaceAllReplacesEachOriginalMatchOnce) {
  TTextTarget target("a-A-a");
  Run(target, A::ReplaceAll, "a", "aa");
  EXPECT_EQ(target.Text, "aa-aa-aa");
  EXPECT_EQ(target.Replacements, 3);
  EXPECT_EQ(form.Caption, "検索・置換 - \"a\" を全て置換しました。");
}

TEST_F(Find, AnEmptySearchTextDoesNothing) {
  TTextTarget target("abc");
  form.Caption = "検索・置換";
  Run(target, A::ReplaceAll, "", "x");
  EXPECT_EQ(target.Text, "abc");
  EXPECT_EQ(target.Replacements, 0);
  EXPECT_EQ(form.Caption, "検索・置換");
}

// An empty selection returns false and keeps the earlier search text.
TEST_F(Find, ShowingTakesTheSelectionAsSearchText) {
  form.Caption = "old";
  EXPECT_TRUE(form.FormShow("abc"));
  EXPECT_EQ(form.FindText, "abc");
  EXPECT_EQ(form.Caption, "検索・置換");
  EXPECT_FALSE(form.FormShow(""));
  EXPECT_EQ(form.FindText, "abc");
}

}  // namespace
