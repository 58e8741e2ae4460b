/*
 * Exercises the shared token table returned by TVocabulary::Get. Lookups ignore case. Entries with
 * the same text form an overload group, chosen by argument count. Entries sit in case-free sorted
 * order, with Index equal to their position. The same table maps system variable names and "@"
 * attribute names to numeric ids, and those ids double as change codes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "script/Lexer.h"
#include "script/Vocabulary.h"

namespace {

// Shorthand for the shared table.
const TVocabulary& V() { return TVocabulary::Get(); }

TEST(Vocabulary, FunctionNamesIgnoreCase) {
  for (const char* text : {"SIN", "sin", "Sin"}) {
    const TTokenEntry* entry = V().Find(text);
    ASSERT_NE(entry, nullptr) << text;
    EXPECT_EQ(entry->Opcode, kOpSin) << text;
    EXPECT_EQ(entry->Class, kClassBuiltin);
  }
  EXPECT_EQ(V().Find("IF")->Class, kClassIf);
  EXPECT_EQ(V().Find("Else")->Class, kClassElse);
}

TEST(Vocabulary, OverloadsShareTheirText) {
  struct TCase {
    const char* Text;
    int Args;
    int Opcode;
  };
  // Each text here has several entries that differ in ArgCount, each with its own opcode.
  const TCase cases[] = {{"Rand", 0, 97}, {"Rand", 1, 96}, {"Line", 2, 127}, {"Line", 6, 130}, {"Str", 2, 69},
                         {"StrH", 1, 109}, {"@Run", 0, 59}, {"@Run", 1, 60}, {"@Run", 2, 58}, {"@Draw", 3, 64}};
  for (const TCase& c : cases) {
    const TTokenEntry* entry = V().Find(c.Text);
    ASSERT_NE(entry, nullptr);
    // The half-open range of entries sharing this entry's text.
    auto [first, last] = V().Overloads(*entry);
    int opcode = -1;
    for (const TTokenEntry* e = first; e != last; ++e)
      if (e->ArgCount == c.Args) opcode = e->Opcode;
    EXPECT_EQ(opcode, c.Opcode) << c.Text << "/" << c.Args;
  }
}

// Every word of the table is found by its own text in either case, as the
// first of its overloads; a word that is none of them is not.
TEST(Vocabulary, EveryWordIsFoundInEitherCase) {
  const auto& tokens = V().Tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& text = tokens[i].Text;
    // Empty texts are skipped, and so is every overload after the first, since Find returns the
    // first of a group.
    if (text.empty() || (i > 0 && EqualNoCase(tokens[i - 1].Text, text))) continue;
    std::string upper = text;
    // Passing through unsigned char keeps bytes above 127 valid input for toupper.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& asked : {text, upper}) {
      const TTokenEntry* found = V().Find(asked);
      ASSERT_NE(found, nullptr) << asked;
      EXPECT_EQ(found->Index, static_cast<int>(i)) << asked;
    }
  }
  // Texts starting with a digit, unknown words, a multibyte sequence and bare symbols all give
  // null.
  for (const char* none : {"1", "9x", "zzzz", "@nosuch", "\xE3\x81\x82", "~~"}) EXPECT_EQ(V().Find(none), nullptr) << none;
}

TEST(Vocabulary, IndexesFollowTheSortedTable) {
  const auto& tokens = V().Tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].Index, static_cast<int>(i));
    if (i > 0) {
      // Neighbours never decrease under the case-free comparison, so overloads and case variants
      // sit together.
      EXPECT_LE(CompareNoCase(tokens[i - 1].Text, tokens[i].Text), 0);
    }
  }
  // Entry looks up an entry by its class.
  EXPECT_EQ(V().Entry(kClassRange).Opcode, kOpRange);
  EXPECT_EQ(V().Entry(kClassPlus).Precedence, 5);
  EXPECT_EQ(V().Entry(kClassPrefixMinus).Opcode, kOpNegate);
}

TEST(Vocabulary, SystemVariableIds) {
  EXPECT_EQ(V().SystemVariableId("set", false), 0);
  // The second argument changes the answer for "set" (0 against 33). It does not change it for
  // "error", which also ignores case.
  EXPECT_EQ(V().SystemVariableId("set", true), 33);
  EXPECT_EQ(V().SystemVariableId("error", false), 43);
  EXPECT_EQ(V().SystemVariableId("ERROR", true), 43);
  EXPECT_EQ(V().SystemVariableId("x", false), 2);
  // The empty name gives 12, while unknown names give 0.
  EXPECT_EQ(V().SystemVariableId("", false), 12);
  EXPECT_EQ(V().SystemVariableId("nowdate", false), 29);
  EXPECT_EQ(V().SystemVariableId("run", false), 0);
  EXPECT_EQ(V().SystemVariableId("nothing", true), 0);
  EXPECT_EQ(V().SystemVariableId("CommToBZoomData", true), 0);
}

TEST(Vocabulary, AttributeNamesAndIds) {
  // Names carry their "@" and ignore case, as "@Width" gives 7.
  EXPECT_EQ(V().AttributeNameToId("@simspeed"), 150);
  EXPECT_EQ(V().AttributeNameToId("@x"), 2);
  EXPECT_EQ(V().AttributeNameToId("@Width"), 7);
  EXPECT_EQ(V().AttributeNameToId("@CommToBZoomData"), 52);
  EXPECT_EQ(V().AttributeNameToId("@error"), 43);
  EXPECT_EQ(V().AttributeNameToId("@nothing"), 0);
  // Both 36 and 43 map back to "@error", and an id with no name gives an empty string.
  EXPECT_EQ(V().AttributeIdToName(36), "@error");
  EXPECT_EQ(V().AttributeIdToName(43), "@error");
  EXPECT_EQ(V().AttributeIdToName(150), "@simspeed");
  EXPECT_EQ(V().AttributeIdToName(200), "");
}

// The change hub takes an attribute id as a change code: every id the
// language names is one, and besides them only the two journal codes that
// have no name (50 and 51).
TEST(Vocabulary, TheAttributeIdsAreTheChangeCodes) {
  // Every id from -1 to 300 is checked, so the named ids plus 50 and 51 are the only change codes
  // in that range.
  for (int id = -1; id <= 300; ++id) {
    const bool named = !V().AttributeIdToName(id).empty();
    EXPECT_EQ(ChangeCodeFromId(id).has_value(), named || id == 50 || id == 51) << id;
  }
  EXPECT_FALSE(ChangeCodeFromId(1 << 20).has_value());
}

}  // namespace
