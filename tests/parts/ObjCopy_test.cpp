// Deep copies of parts: attributes, pages, variables, equations, connectors
// and content streams of a whole subtree.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "parts/FramePixels.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/EquationData.h"
#include "parts/TextObjData.h"
#include "script/Prog.h"
#include "model/PartConnector.h"
#include "model/ValData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/StreamText.h"

namespace {

// The non-empty streams whose names begin with the prefix.
std::map<std::string, std::string> StreamsUnder(TPFile& file, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& [name, list] : file.Streams)
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  std::map<std::string, std::string> found;
  for (const std::string& name : names)
    if (std::string text = Read(file, name); !text.empty()) found[name.substr(prefix.size())] = text;
  return found;
}

std::string Num(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

template <class T>
std::string List(const std::vector<T>& values) {
  std::string text = "[";
  for (const T& v : values) {
    if constexpr (std::is_same_v<T, std::string>) {
      text += v + ";";
    } else {
      text += Num(static_cast<double>(v)) + ";";
    }
  }
  return text + "]";
}

std::string ChildName(const TObj* child) { return child ? child->Name : "?"; }

// Every attribute of the part and its subtree, one per line, its own name
// left out; a link names the linked connector's part and index.
std::string Describe(TObj& part, const std::string& indent = "") {
  std::string d;
  auto line = [&](const std::string& key, const std::string& value) { d += indent + key + "=" + value + "\n"; };
  line("kind", std::to_string(part.Kind) + "/" + std::to_string(part.KindOption) + "/" + std::to_string(part.Tag16));
  line("flags", std::to_string(part.Lock) + std::to_string(part.Local) + std::to_string(part.Clip));
  line("box", std::to_string(part.Width) + "x" + std::to_string(part.Height));
  line("placement", Num(part.X) + " " + Num(part.Y) + " " + Num(part.ScaleX) + " " + Num(part.ScaleY) + " " +
                        Num(part.Angle) + " " + std::to_string(part.Alpha) + " " + Num(part.PagePos) + " " +
                        std::to_string(part.CurPage));
  {
    TVFile block(part.Root->GetPFile(), "*settings");
    block.Clear();
    part.WriteSettingsBlock(block);
    const std::string bytes = Read(*part.Root->GetPFile(), "*settings");
    line("settings", List(std::vector<unsigned char>(bytes.begin(), bytes.end())));
  }
  line("memo", part.Memo);
  line("text", part.Text);
  line("data", List(part.DataLines));
  line("source", part.Source);
  line("code", List(part.Code));
  line("constants", List(part.Constants));
  line("strings", List(part.StringPool));
  for (const TVariableEntry& v : part.Variables) {
    std::string value = "-";
    if (v.Value) {
      value = std::to_string(v.Value->Type) + "/" + std::to_string(v.Value->Count) + "/" + List(v.Value->Values.Reals) +
              List(v.Value->Values.Integers) + List(v.Value->Values.Texts) + "/" +
              std::to_string(v.Value->FirstConnector);
    }
    line("variable", v.Name + " " + std::to_string(v.Key) + " " + v.Text + " " + value + " " +
                         (!v.Referenced ? "none" : v.Referenced == part.Parent ? "parent" : ChildName(v.Referenced.Get())));
  }
  for (const auto& e : part.Equations)
    line("equation", std::to_string(e->Statement) + List(e->Terms) + List(e->Coefficients));
  line("times", part.PageTimes ? List(*part.PageTimes) : "none");
  line("effects", part.PageEffects ? List(*part.PageEffects) : "none");
  for (const TPageEntry& page : part.Pages) {
    std::string states;
    if (page.States)
      for (const auto& s : *page.States)
        states += ChildName(s->Child) + "(" + Num(s->X) + "," + Num(s->Y) + "," + Num(s->ScaleX) + "," +
                  Num(s->ScaleY) + "," + Num(s->Angle) + "," + std::to_string(s->Alpha) + "," + Num(s->PagePos) +
                  "," + std::to_string(s->TargetPage) + ")";
    line("page", page.Text + " " + (page.States ? states : "none"));
  }
  for (const auto& c : part.Connectors) {
    std::string links;
    for (const TConnector* l : c->Links) links += ChildName(l->Owner) + ":" + std::to_string(l->IndexInOwner()) + ",";
    line("connector", Num(c->X) + " " + Num(c->Y) + " " + Num(c->WorldX) + " " + Num(c->WorldY) + " " +
                          std::to_string(c->Radius) + " " + std::to_string(c->Kind) + " " +
                          std::to_string(c->VarIndex) + " " + links);
  }
  line("children", std::to_string(part.Children.size()));
  for (TObj* child : part.Children) d += indent + "child " + child->Name + "\n" + Describe(*child, indent + "  ");
  return d;
}

class ObjCopy : public ::testing::Test {
 protected:
  TFileM fileM_{64};
  TProgF compiler_;
  TRecordingExec exec_;
  TRecordingHub hub_;
};

// A board r with A (two pages; children B1, B2 and C under B1) and Z beside
// A. Connectors: B1-B2 linked, A linked to Z. A has variables and two
// equations, B1 reads a variable of A, C has its own, B1's connector is bound.
struct TTree {
  TObj root{nullptr, "r", kKindControl, 0};
  TObj* a = new TObj(&root, "A", kKindControl, 0);
  TObj* z = new TObj(&root, "Z", kKindControl, 0);
  TObj* b1 = nullptr;
  TObj* b2 = nullptr;
  TObj* c = nullptr;

  TTree() {
    a->InsertPage(1, "second", -1);
    b1 = new TObj(a, "B1", kKindControl, 0);
    b2 = new TObj(a, "B2", kKindText, 0);
    c = new TObj(b1, "C", kKindControl, 0);
    PlaceOn(b1, 1, 40)->Alpha = 100;
    a->SetPageTime(1, 2500);
    a->SetPageEffect(1, 0x30000);
    a->Memo = "memo";
    a->Text = "text";
    a->DataLines = {"1", "two"};
    a->X = 12.5, a->Y = -3, a->ScaleX = 2, a->ScaleY = -0.5, a->Angle = 0.75, a->Alpha = 200;
    a->Lock = 1, a->Local = 1, a->Clip = 1;
    a->Width = 120, a->Height = 70;
    a->KindOption = 0x1234, a->Tag16 = 0xBEEF;
    a->MouseModes = 0x31, a->AnimMode = 2, a->JumpPage = 3, a->MoveTargetPos = 1.5;
    a->Source = "double v; v = 4; 2*x + 3*y = 12; x - y = 1;";
    b1->Source = "w = @@v + 1;";
    c->Source = "double k; k = 9;";
    // A first, so that B1 finds the variable it reads declared.
    ProgF->CompilePart(a, false);
    ProgF->CompileTree(&root, false);
    Own(a, "v").Values.Reals = {4};
    Own(c, "k").Values.Reals = {9};
    b1->X = 5;

    TConnector* ab = AddConnector(a, 10, 0, kConnectorJoinFixed, 7);
    TConnector* za = AddConnector(z, -10, 0, kConnectorJoinFixed, 7);
    ab->LinkQuiet(za);
    TConnector* b1c = AddConnector(b1, 1, 2, kConnectorJoinAuto, 7);
    b1c->BindVariableByName("w");
    TConnector* b2c = AddConnector(b2, 3, 4, kConnectorJoinFixed, 7);
    AddConnector(b2, 5, 6, kConnectorFixedInput, 7);
    b1c->LinkQuiet(b2c);

    for (const char* name : {"r/A!0", "r/A!1", "r/A/B1!0", "r/A/B2!0", "r/A/B2!1", "r/A/B2!2", "r/Z!0"})
      Put(*root.GetPFile(), name, name);
  }

  static TValData& Own(TObj* part, const std::string& name) {
    for (TVariableEntry& e : part->Variables)
      if (e.Name == name && e.Value) return *e.Value;
    throw std::runtime_error("no variable " + name);
  }
};

}  // namespace

TEST_F(ObjCopy, AttachedCopyOfAThreeLevelTreeEqualsTheOriginal) {
  TTree tree;
  tree.root.InsertPage(1, "", -1);
  const std::string before = Describe(*tree.a);
  TObj* copy = TObj::CreateCopy(&tree.root, tree.a, true, 1);

  EXPECT_EQ(copy->Name, "A1");
  EXPECT_EQ(copy->Parent, &tree.root);
  EXPECT_EQ(copy->Root, &tree.root);
  EXPECT_EQ(tree.root.Children, (std::vector<TObj*>{tree.a, copy, tree.z}));
  EXPECT_EQ(copy->GetPageState(0), nullptr);
  ASSERT_NE(copy->GetPageState(1), nullptr);
  EXPECT_EQ(copy->GetPageState(1)->X, 12.5);
  EXPECT_EQ(copy->ChangeFlags, kChangedAll);
  // Everything but the link of A to Z outside the copied tree.
  std::string expected = before;
  expected.erase(expected.find("Z:0,"), 4);
  EXPECT_EQ(Describe(*copy), expected);
  EXPECT_EQ(Describe(*tree.a), before);  // the source is as it was
  EXPECT_EQ(tree.root.CompileErrors.size(), 0u);
}

TEST_F(ObjCopy, LinksJoinOnlyTheCopies) {
  TTree tree;
  TObj* copy = TObj::CreateCopy(&tree.root, tree.a, true, 0);

  // The copy's own connector is not linked to Z, A's still is.
  ASSERT_EQ(copy->Connectors.size(), 1u);
  EXPECT_TRUE(copy->Connectors[0]->Links.empty());
  EXPECT_TRUE(tree.a->Connectors[0]->IsLinkedTo(tree.z->Connectors[0].get()));
  EXPECT_EQ(tree.z->Connectors[0]->Links.size(), 1u);

  // Between the copied children the link is made again, and nothing joins a
  // copy to a source.
  TObj* b1 = copy->FindChild("B1");
  TObj* b2 = copy->FindChild("B2");
  ASSERT_TRUE(b1 && b2 && b1 != tree.b1);
  EXPECT_TRUE(b1->Connectors[0]->IsLinkedTo(b2->Connectors[0].get()));
  for (TObj* part : {b1, b2})
    for (const auto& c : part->Connectors)
      for (const TConnector* link : c->Links) EXPECT_TRUE(copy->IsAncestorOf(link->Owner));
  EXPECT_EQ(tree.b1->Connectors[0]->Links, (std::vector<TConnector*>{tree.b2->Connectors[0].get()}));
  EXPECT_EQ(tree.b2->Connectors[0]->Links, (std::vector<TConnector*>{tree.b1->Connectors[0].get()}));

  // The bound connector is bound to the copy's own variable of that name.
  ASSERT_TRUE(b1->Connectors[0]->BoundVariable());
  EXPECT_EQ(b1->Connectors[0]->BoundVariable()->Owner, b1);
  EXPECT_EQ(b1->Connectors[0]->BoundVariableName(), "w");
}

TEST_F(ObjCopy, VariablesAreTheCopysOwn) {
  TTree tree;
  TObj* copy = TObj::CreateCopy(&tree.root, tree.a, true, 0);
  TValData& v = TTree::Own(copy, "v");
  EXPECT_EQ(v.Owner, copy);
  EXPECT_NE(&v, &TTree::Own(tree.a, "v"));
  v.Values.Reals = {7};
  EXPECT_EQ(TTree::Own(tree.a, "v").Values.Reals, std::vector<double>{4});
  // The copied child reads its copied parent's variable, not the source's.
  TObj* b1 = copy->FindChild("B1");
  bool readsCopy = false;
  for (const TVariableEntry& e : b1->Variables)
    if (e.Name == "v") readsCopy = e.ForeignValue == &v;
  EXPECT_TRUE(readsCopy);
}

TEST_F(ObjCopy, DetachedCopyIsARootWithItsOwnContainer) {
  TTree tree;
  tree.root.GetPFile()->Header[2320] = 0x5A;
  std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, tree.a, true, -1));
  EXPECT_EQ(copy->Parent, nullptr);
  EXPECT_EQ(copy->Root, copy.get());
  ASSERT_NE(copy->GetPFile(), nullptr);
  EXPECT_NE(copy->GetPFile(), tree.root.GetPFile());
  EXPECT_EQ(copy->GetPFile()->Header[2320], 0x5A);
  EXPECT_EQ(copy->Name, "A");
  // Its streams are named from the new root down.
  EXPECT_EQ(Read(*copy->GetPFile(), "A!1"), "r/A!1");
  EXPECT_EQ(Read(*copy->GetPFile(), "A/B2!1"), "r/A/B2!1");
  // Attached to no parent: the states of its own pages are all it has.
  EXPECT_EQ(tree.root.Children.size(), 2u);
  EXPECT_EQ(copy->FindChild("B1/C")->Root, copy.get());
}

TEST_F(ObjCopy, CopyNotAttachedIsInNoneOfTheParentsLists) {
  TTree tree;
  const std::string rootBefore = Describe(tree.root);
  TObj* copy = TObj::CreateCopy(&tree.root, tree.a, false, -1);
  EXPECT_EQ(copy->Parent, &tree.root);
  EXPECT_EQ(copy->Name, "A");  // no unique name without attach
  EXPECT_TRUE(copy->Code.empty());  // not compiled either
  delete copy;
  EXPECT_EQ(Describe(tree.root), rootBefore);
}

TEST_F(ObjCopy, SnapshotCopiesNoStreamAndCompilesNothing) {
  TTree tree;
  TObj* copy = TObj::CreateCopy(&tree.root, tree.a, true, -2);
  EXPECT_EQ(copy->Name, "A1");
  EXPECT_TRUE(StreamsUnder(*tree.root.GetPFile(), "r/A1").empty());
  // The code was not compiled again: the copy has the source text only.
  EXPECT_EQ(copy->Source, tree.a->Source);
  EXPECT_TRUE(copy->Code.empty());
  EXPECT_TRUE(copy->FindChild("B1")->Code.empty());
  // On the parent's shown page; the type data is made all the same.
  EXPECT_NE(copy->GetPageState(0), nullptr);
  EXPECT_NE(copy->FindChild("B2")->GetTypeData<TTextObjData>(), nullptr);
}

TEST_F(ObjCopy, TypeDataStreamsByKind) {
  struct TCase {
    int kind;
    int pages;
    std::vector<std::string> suffixes;
  } cases[] = {
      // Frames up to the copy's last page; a suffix without digits counts as 0.
      {kKindImage, 3, {"0", "1", "2", "2x", "Icon"}},
      {kKindText, 1, {"0", "1", "Icon"}},
      {kKindFigure, 1, {"0", "Icon"}},
      {kKindSound, 2, {"0", "1", "2", "2x", "3", "Icon"}},
  };
  for (const TCase& c : cases) {
    TObj root(nullptr, "r", kKindControl, 0);
    TObj* part = new TObj(&root, "P", c.kind, 0);
    while (part->PageCount() < c.pages) part->InsertPage(part->PageCount(), "", -1);
    for (const char* suffix : {"0", "1", "2", "2x", "3", "Icon"}) Put(*root.GetPFile(), std::string("r/P!") + suffix, suffix);
    Put(*root.GetPFile(), "r/p!9", "other case");
    Put(*root.GetPFile(), "r/P/Q!0", "child of P");
    TObj::CreateCopy(&root, part, true, 0);
    std::vector<std::string> copied;
    for (const auto& [suffix, text] : StreamsUnder(*root.GetPFile(), "r/P1!")) {
      copied.push_back(suffix);
      // A figure writes its outline (here the empty one its damaged stream
      // left) before it is copied.
      if (c.kind == kKindFigure && suffix == "0")
        EXPECT_EQ(text.size(), 38u);
      else
        EXPECT_EQ(text, suffix);
    }
    EXPECT_EQ(copied, c.suffixes) << c.kind;
  }
}

TEST_F(ObjCopy, NoStreamZeroMeansNothingIsCopied) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindControl, 0);
  Put(*root.GetPFile(), "r/P!1", "one");
  TObj::CreateCopy(&root, part, true, 0);
  EXPECT_TRUE(StreamsUnder(*root.GetPFile(), "r/P1").empty());
}

TEST_F(ObjCopy, PageOutsideTheParentThrowsAndChangesNothing) {
  TTree tree;
  const std::string before = Describe(tree.root);
  EXPECT_THROW(TObj::CreateCopy(&tree.root, tree.a, true, 5), std::out_of_range);
  EXPECT_EQ(Describe(tree.root), before);
}

TEST_F(ObjCopy, ParentVariableGoesWithTheCopyToAnotherParent) {
  TTree tree;
  TObj* other = new TObj(&tree.root, "Other", kKindControl, 0);
  TObj* copy = TObj::CreateCopy(other, tree.b1, true, 0);
  ASSERT_EQ(copy->Parent, other);
  bool has = false;
  for (const TVariableEntry& e : other->Variables)
    if (e.Name == "v" && e.Value) {
      has = true;
      EXPECT_EQ(e.Value->Owner, other);
      EXPECT_EQ(e.Value->Values.Reals, std::vector<double>{4});
    }
  EXPECT_TRUE(has);
}

TEST_F(ObjCopy, CopyIntoTheRecordBoardSetsTheCopyLink) {
  TTree tree;
  TObj board(nullptr, "rec", kKindControl, 0);
  hub_.BoardRecord = &board;
  TObj* copy = TObj::CreateCopy(&board, tree.b2, true, 0);
  EXPECT_EQ(tree.b2->CopyLink.Get(), copy);
  TObj::CreateCopy(&tree.root, tree.z, true, 0);
  EXPECT_FALSE(tree.z->CopyLink);
}

TEST_F(ObjCopy, RelinkCopiedConnectorsByPairs) {
  TTree tree;
  TObj* b1 = TObj::CreateCopy(&tree.root, tree.b1, true, 0);
  TObj* b2 = TObj::CreateCopy(&tree.root, tree.b2, true, 0);
  EXPECT_TRUE(b1->Connectors[0]->Links.empty());
  TObj::RelinkCopiedConnectors({tree.b1, b1, tree.b2, b2});
  EXPECT_EQ(b1->Connectors[0]->Links, (std::vector<TConnector*>{b2->Connectors[0].get()}));
  EXPECT_EQ(b2->Connectors[0]->Links, (std::vector<TConnector*>{b1->Connectors[0].get()}));
  EXPECT_TRUE(b2->Connectors[1]->Links.empty());
  // A source whose partner was not copied gets nothing.
  TObj* a = TObj::CreateCopy(&tree.root, tree.a, true, 0);
  TObj::RelinkCopiedConnectors({tree.a, a});
  EXPECT_TRUE(a->Connectors[0]->Links.empty());
}

TEST_F(ObjCopy, PicturesEditedInMemoryGoWithTheCopy) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindImage, 0);
  part->Width = 4, part->Height = 2;
  StoreSolidFrame(part, 0, 0xFF0000FF);
  auto edit = [part] {
    auto image = std::make_unique<TImg>(4, 2);
    image->Fill(0xFFFF0000);
    part->GetTypeData<TImageObjData>()->editImage = std::move(image);
  };

  // A snapshot takes no stream: the edit picture is copied as it is.
  edit();
  std::unique_ptr<TObj> snapshot(TObj::CreateCopy(nullptr, part, true, -2));
  const TImageObjData* held = snapshot->GetTypeData<TImageObjData>();
  ASSERT_TRUE(held->editImage);
  EXPECT_NE(held->editImage.get(), part->GetTypeData<TImageObjData>()->editImage.get());
  EXPECT_EQ(held->editImage->Pixels[7], 0xFFFF0000u);

  // A full copy first writes the edit into the source's frame, then copies
  // the frame.
  TObj* copy = TObj::CreateCopy(&root, part, true, 0);
  EXPECT_FALSE(part->GetTypeData<TImageObjData>()->editImage);
  EXPECT_EQ(FramePixel(part, 0, 3, 1), 0xFFFF0000u);
  EXPECT_EQ(FramePixel(copy, 0, 3, 1), 0xFFFF0000u);
}
