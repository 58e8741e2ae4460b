// The type data a part gets comes from the factory registered for its kind.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "model/Obj.h"
#include "model/TypeData.h"

namespace {

int Made = 0;
int Freed = 0;

class TCountingData : public TTypeData {
 public:
  explicit TCountingData(TObj* part) : Part(part) { ++Made; }
  ~TCountingData() override { ++Freed; }

  TObj* Part;
};

std::unique_ptr<TTypeData> MakeCounting(TObj* part) { return std::make_unique<TCountingData>(part); }

// One kind's factory replaced for the length of a test.
class TFactoryFor {
 public:
  TFactoryFor(int kind, TTypeDataFactory factory) : Kind(kind), Previous(RegisterTypeDataFactory(kind, factory)) {}
  ~TFactoryFor() { RegisterTypeDataFactory(Kind, Previous); }
  TFactoryFor(const TFactoryFor&) = delete;
  TFactoryFor& operator=(const TFactoryFor&) = delete;

 private:
  int Kind;
  TTypeDataFactory Previous;
};

}  // namespace

TEST(TypeDataFactories, AKindWithoutFactoryGetsNoTypeData) {
  TFactoryFor none(kKindPen, nullptr);
  TObj pen(nullptr, "p", kKindPen, 0);
  EXPECT_EQ(pen.TypeData, nullptr);
  EXPECT_EQ(pen.GetKindName(), "");
  // Requests of the tree reach no kind and change nothing.
  pen.ReopenStreams();
  pen.PackImageFrames();
  EXPECT_EQ(pen.TypeData, nullptr);

  TObj holder(nullptr, "c", kKindControl, 0);
  EXPECT_EQ(holder.TypeData, nullptr);
  for (int kind : {-128, -1, 9, 17, 127}) EXPECT_EQ(MakeTypeData(kind, &holder), nullptr) << kind;
}

TEST(TypeDataFactories, TheRegisteredFactoryMakesTypeDataThatGoesWithItsPart) {
  TFactoryFor counting(kKindPen, MakeCounting);
  Made = Freed = 0;
  {
    TObj pen(nullptr, "p", kKindPen, 0);
    ASSERT_EQ(Made, 1);
    const TCountingData* data = pen.GetTypeData<TCountingData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Part, &pen);
    EXPECT_EQ(pen.GetKindName(), "ペン");
    // Made again, the old one is freed first.
    pen.CreateTypeData();
    EXPECT_EQ(Made, 2);
    EXPECT_EQ(Freed, 1);
    TObj other(nullptr, "o", kKindPaint, 0);
    EXPECT_EQ(other.GetTypeData<TCountingData>(), nullptr);
  }
  EXPECT_EQ(Freed, 2);
}

TEST(TypeDataFactories, KindCodesOutsideTheTableAreRefused) {
  EXPECT_THROW(RegisterTypeDataFactory(-1, MakeCounting), std::out_of_range);
  EXPECT_THROW(RegisterTypeDataFactory(128, MakeCounting), std::out_of_range);
  // The code a part can hold last is inside.
  TFactoryFor highest(127, MakeCounting);
  TObj holder(nullptr, "c", kKindControl, 0);
  EXPECT_NE(MakeTypeData(127, &holder), nullptr);
}
