/*
 * Checks, field by field, that a part tree read back from storage matches the tree that was
 * written, descending into every child. Cross-tree references (state children, link owners,
 * foreign values, referenced parts, handlers) are compared by path, because the two trees hold
 * different objects. Ownership is checked by pointer against y, so back pointers must have been
 * rebuilt into y's own tree. Connectors, variables, equations, event entries, pages and children
 * are matched by index, so reading must keep the written order.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Connector.h"
#include "model/Obj.h"
#include "model/EquationData.h"
#include "model/ValData.h"

// Whether a part read back (y) holds what the part written (x) held, as
// everything its record stores. Parts named from y are compared by path, and
// must be y's own: connector owners, value owners, handlers and children
// belong to y's tree.

inline void ExpectSameState(const TObjPageState& x, const TObjPageState& y) {
  // Only the child's path is compared, since x's child and y's child belong to different trees.
  EXPECT_EQ(x.Child->GetPath(), y.Child->GetPath());
  EXPECT_EQ(x.Alpha, y.Alpha);
  EXPECT_EQ(x.TargetPage, y.TargetPage);
  EXPECT_EQ(x.X, y.X);
  EXPECT_EQ(x.Y, y.Y);
  EXPECT_EQ(x.ScaleX, y.ScaleX);
  EXPECT_EQ(x.ScaleY, y.ScaleY);
  EXPECT_EQ(x.Angle, y.Angle);
  EXPECT_EQ(x.PagePos, y.PagePos);
}

// SCOPED_TRACE tags every failure below with x's path, so a mismatch deep in the tree names the
// part it came from.
inline void ExpectSamePart(const TObj& x, const TObj& y) {
  SCOPED_TRACE(x.GetPath());
  EXPECT_EQ(x.Name, y.Name);
  EXPECT_EQ(x.Memo, y.Memo);
  EXPECT_EQ(x.Kind, y.Kind);
  EXPECT_EQ(x.Lock, y.Lock);
  EXPECT_EQ(x.Local, y.Local);
  EXPECT_EQ(x.Clip, y.Clip);
  EXPECT_EQ(x.Tag16, y.Tag16);
  EXPECT_EQ(x.Width, y.Width);
  EXPECT_EQ(x.Height, y.Height);
  EXPECT_EQ(x.X, y.X);
  EXPECT_EQ(x.Y, y.Y);
  EXPECT_EQ(x.Alpha, y.Alpha);
  EXPECT_EQ(x.KindOption, y.KindOption);
  EXPECT_EQ(x.ScaleX, y.ScaleX);
  EXPECT_EQ(x.ScaleY, y.ScaleY);
  EXPECT_EQ(x.Angle, y.Angle);
  EXPECT_EQ(x.PagePos, y.PagePos);
  EXPECT_EQ(x.CurPage, y.CurPage);
  EXPECT_EQ(x.Text, y.Text);
  EXPECT_EQ(x.Source, y.Source);
  EXPECT_EQ(x.Code, y.Code);
  EXPECT_EQ(x.Constants, y.Constants);
  EXPECT_EQ(x.StringPool, y.StringPool);
  EXPECT_EQ(x.DataLines, y.DataLines);
  EXPECT_EQ(x.DispAnim, y.DispAnim);
  EXPECT_EQ(x.MouseFlags, y.MouseFlags);
  EXPECT_EQ(x.AnimMinWait, y.AnimMinWait);
  EXPECT_EQ(x.JumpPage, y.JumpPage);
  EXPECT_EQ(x.DefaultPageTime, y.DefaultPageTime);
  EXPECT_EQ(x.DefaultPageEffect, y.DefaultPageEffect);
  EXPECT_EQ(x.TargetPage, y.TargetPage);
  EXPECT_EQ(x.MoveTargetPos, y.MoveTargetPos);
  EXPECT_EQ(x.PageEffects, y.PageEffects);
  // Page times come back padded to the page count.
  if (x.PageTimes) {
    ASSERT_TRUE(y.PageTimes);
    ASSERT_GE(y.PageTimes->size(), x.PageTimes->size());
    // Only y's first entries are compared. For example, if x stored 2 times and y was padded to 3
    // pages, y's first 2 must equal x's 2.
    EXPECT_EQ(*x.PageTimes, std::vector<std::int32_t>(y.PageTimes->begin(), y.PageTimes->begin() +
                                                          static_cast<std::ptrdiff_t>(x.PageTimes->size())));
  } else {
    EXPECT_FALSE(y.PageTimes);
  }

  // A failed ASSERT returns from this call only, so a size mismatch skips this part's remaining
  // checks while a parent call carries on with its other children.
  ASSERT_EQ(x.Connectors.size(), y.Connectors.size());
  for (std::size_t i = 0; i < x.Connectors.size(); ++i) {
    const TConnector& cx = *x.Connectors[i];
    const TConnector& cy = *y.Connectors[i];
    // Each read connector must be owned by y itself, not by a copy of x.
    EXPECT_EQ(cy.Owner, &y);
    EXPECT_EQ(cx.X, cy.X);
    EXPECT_EQ(cx.Y, cy.Y);
    EXPECT_EQ(cx.Kind, cy.Kind);
    EXPECT_EQ(cx.Radius, cy.Radius);
    ASSERT_EQ(cx.Links.size(), cy.Links.size());
    for (std::size_t l = 0; l < cx.Links.size(); ++l) {
      // A link is identified by its owner's path plus its index in that owner, because both ends
      // are distinct objects in the two trees.
      EXPECT_EQ(cx.Links[l]->Owner->GetPath(), cy.Links[l]->Owner->GetPath());
      EXPECT_EQ(cx.Links[l]->IndexInOwner(), cy.Links[l]->IndexInOwner());
    }
  }

  ASSERT_EQ(x.Variables.size(), y.Variables.size());
  for (std::size_t i = 0; i < x.Variables.size(); ++i) {
    const TVariableEntry& vx = x.Variables[i];
    const TVariableEntry& vy = y.Variables[i];
    EXPECT_EQ(vx.Name, vy.Name);
    EXPECT_EQ(vx.Key, vy.Key);
    EXPECT_EQ(vx.Text, vy.Text);
    // Both trees must agree on whether a value exists before its contents are compared. Only reals
    // and integers are checked; text values are not.
    ASSERT_EQ(vx.Value != nullptr, vy.Value != nullptr);
    if (vx.Value) {
      EXPECT_EQ(vy.Value->Owner, &y);
      EXPECT_EQ(vx.Value->Type, vy.Value->Type);
      EXPECT_EQ(vx.Value->Values.Reals, vy.Value->Values.Reals);
      EXPECT_EQ(vx.Value->Values.Integers, vy.Value->Values.Integers);
    }
    ASSERT_EQ(vx.ForeignValue != nullptr, vy.ForeignValue != nullptr);
    if (vx.ForeignValue) {
      EXPECT_EQ(vx.ForeignValue->VariableName(), vy.ForeignValue->VariableName());
      EXPECT_EQ(vx.ForeignValue->Owner->GetPath(), vy.ForeignValue->Owner->GetPath());
    }
    // Referenced is tested by its bool conversion, which works for a pointer or a reference type.
    ASSERT_EQ(bool(vx.Referenced), bool(vy.Referenced));
    if (vx.Referenced) {
      EXPECT_EQ(vx.Referenced->GetPath(), vy.Referenced->GetPath());
    }
  }

  ASSERT_EQ(x.Equations.size(), y.Equations.size());
  for (std::size_t i = 0; i < x.Equations.size(); ++i) {
    EXPECT_EQ(y.Equations[i]->Owner, &y);
    EXPECT_EQ(x.Equations[i]->Statement, y.Equations[i]->Statement);
    EXPECT_EQ(x.Equations[i]->Terms, y.Equations[i]->Terms);
    EXPECT_EQ(x.Equations[i]->Coefficients, y.Equations[i]->Coefficients);
  }

  ASSERT_EQ(x.EventTable.size(), y.EventTable.size());
  for (std::size_t i = 0; i < x.EventTable.size(); ++i) {
    EXPECT_EQ(x.EventTable[i].Code, y.EventTable[i].Code);
    EXPECT_EQ(x.EventTable[i].Statement, y.EventTable[i].Statement);
    ASSERT_TRUE(y.EventTable[i].Handler);
    EXPECT_EQ(x.EventTable[i].Handler->GetPath(), y.EventTable[i].Handler->GetPath());
    // The handler must belong to y's tree, not merely have a matching path.
    EXPECT_EQ(y.EventTable[i].Handler->Root, y.Root);
  }

  ASSERT_EQ(x.Pages.size(), y.Pages.size());
  for (std::size_t p = 0; p < x.Pages.size(); ++p) {
    EXPECT_EQ(x.Pages[p].Text, y.Pages[p].Text);
    // An absent state list and a present one do not match, so a page left empty in x must also be
    // empty in y.
    ASSERT_EQ(x.Pages[p].States != nullptr, y.Pages[p].States != nullptr);
    if (!x.Pages[p].States) continue;
    ASSERT_EQ(x.Pages[p].States->size(), y.Pages[p].States->size());
    for (std::size_t s = 0; s < x.Pages[p].States->size(); ++s) {
      ExpectSameState(*(*x.Pages[p].States)[s], *(*y.Pages[p].States)[s]);
      // Each read record's child must hang directly under y.
      EXPECT_EQ((*y.Pages[p].States)[s]->Child->Parent, &y);
    }
  }

  ASSERT_EQ(x.Children.size(), y.Children.size());
  for (std::size_t i = 0; i < x.Children.size(); ++i) {
    // Parent and Root are checked before the recursive call, so broken links show up at the level
    // where they occur.
    EXPECT_EQ(y.Children[i]->Parent, &y);
    EXPECT_EQ(y.Children[i]->Root, y.Root);
    ExpectSamePart(*x.Children[i], *y.Children[i]);
  }
}
