/*
 * Checks where GetTextPartFont finds the size and colour it writes through its out arguments. A
 * text part gives its own, any other part or no part takes the engine's text template part, and
 * without a template they are 20 and 0. Every case expects the same font name back. With no engine
 * passed, the function uses whichever TTmExeDM is alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/TextPartFont.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"

namespace {

// A text part with no parent, holding only the given size and colour.
std::unique_ptr<TObj> TextPart(int size, std::int32_t colour) {
  auto part = std::make_unique<TObj>(nullptr, "Text", kKindText, 0);
  TTextObjData* text = part->GetTypeData<TTextObjData>();
  text->FontSize = size;
  text->TextColor = colour;
  return part;
}

TEST(TextPartFont, OwnFontThenTheTemplateThenTheDefault) {
  TTmExeDM engine;
  const auto own = TextPart(36, 0x0000FF);
  const TObj other(nullptr, "Image", kKindImage, 0);
  struct Case {
    const char* what;
    const TObj* part;
    bool withTemplate;
    int size;
    std::int32_t colour;
  };
  const Case cases[] = {
      {"a text part", own.get(), true, 36, 0x0000FF},
      {"another kind takes the template", &other, true, 12, 0xFF0000},
      {"no part takes the template", nullptr, true, 12, 0xFF0000},
      {"no template", &other, false, 20, 0},
      {"nothing at all", nullptr, false, 20, 0},
  };
  for (const Case& c : cases) {
    // The template is made again for each case, so a case without one cannot see the previous
    // case's template.
    engine.TextTemplatePart = c.withTemplate ? TextPart(12, 0xFF0000) : nullptr;
    // The -1 starting values show that each case really writes both outputs.
    int size = -1;
    std::int32_t colour = -1;
    EXPECT_EQ(GetTextPartFont(c.part, &engine, size, colour), "ＭＳ ゴシック") << c.what;
    EXPECT_EQ(size, c.size) << c.what;
    EXPECT_EQ(colour, c.colour) << c.what;
  }
}

TEST(TextPartFont, WithoutABoardTheProcessEngineGivesTheTemplate) {
  int size = 0;
  std::int32_t colour = 0;
  // No TTmExeDM exists yet, so only the defaults are left.
  GetTextPartFont(nullptr, nullptr, size, colour);  // no engine at all
  EXPECT_EQ(size, 20);
  TTmExeDM engine;
  engine.TextTemplatePart = TextPart(48, 0x123456);
  // The engine argument is still null, yet the live engine's template is used, so a constructed
  // TTmExeDM is reachable without being passed.
  GetTextPartFont(nullptr, nullptr, size, colour);
  EXPECT_EQ(size, 48);
  EXPECT_EQ(colour, 0x123456);
}

}  // namespace
