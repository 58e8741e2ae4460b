// Simultaneous equations: gathering the connected equations, building one
// linear system and solving it by Gaussian elimination.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/EquationData.h"
#include "model/Obj.h"
#include "model/ValData.h"
#include "script/EquationSolver.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/Values.h"

namespace {

// Largest matrix the solver builds (cells); a larger system is refused.
constexpr std::size_t kMaxCells = 4u << 20;

constexpr const char* kTooFewText = "方程式計算エラー(式が不足しています)";
constexpr const char* kContradictionText = "方程式計算エラー(式に矛盾があります)";
constexpr const char* kEquationText = "方程式計算エラー";

using TRow = std::vector<double>;

struct TSystem {
  std::vector<TEquationData*> Equations;
  std::vector<TValData*> Unknowns;
};

TValData* TermVariable(const TEquationData& equation, std::uint32_t term) {
  const std::size_t index = (term & kTermVariableMask) / 2;
  if (!equation.Owner || index >= equation.Owner->Variables.size()) return nullptr;
  return equation.Owner->Variables[index].Variable();
}

void Collect(TEquationData* equation, TSystem& system) {
  equation->InSolve = true;
  if (!equation->Fresh) {
    if (ExecDM && equation->Owner) ExecDM->Run(equation->Owner, equation->Statement, nullptr, kCauseEquation);
    if (!equation->Fresh) {
      equation->InSolve = false;
      return;
    }
  }
  system.Equations.push_back(equation);
  for (std::uint32_t term : equation->Terms) {
    TValData* unknown = TermVariable(*equation, term);
    if (!unknown || !(unknown->Flags & kVarUnknown) || (unknown->Flags & kVarVisited)) continue;
    unknown->Flags |= kVarVisited;
    system.Unknowns.push_back(unknown);
    TObj* owner = unknown->Owner ? unknown->Owner : equation->Owner;
    for (std::int32_t& index : unknown->Equations) {
      // An index beyond the owner's list is reset to the first equation, and
      // to nothing at all when the list is empty.
      if (index < 0 || static_cast<std::size_t>(index) >= owner->Equations.size()) {
        index = 0;
        if (owner->Equations.empty()) continue;
      }
      TEquationData* other = owner->Equations[static_cast<std::size_t>(index)].get();
      if (other && !other->InSolve) Collect(other, system);
    }
  }
}

// Elimination with partial pivoting; x receives the solution. -1: no usable
// pivot (too few equations), 1: the rows contradict each other, 0: solved.
int GaussSolve(std::vector<TRow>& a, std::size_t m, std::vector<double>& x) {
  const std::size_t rows = a.size();
  x.assign(m - 1, 0.0);
  double threshold = 0;
  for (std::size_t i = 0; i + 1 < m; ++i) {
    std::size_t p = i;
    double largest = -1;
    for (std::size_t r = i; r < rows; ++r) {
      if (std::fabs(a[r][i]) > largest) {
        largest = std::fabs(a[r][i]);
        p = r;
      }
    }
    if (!(largest > threshold)) return -1;
    threshold = std::max(threshold, 1e-10 * largest);
    std::swap(a[i], a[p]);
    for (std::size_t j = i + 1; j < rows; ++j) {
      if (a[j][i] == 0) continue;
      const double f = a[j][i] / a[i][i];
      for (std::size_t c = i + 1; c < m; ++c) a[j][c] -= f * a[i][c];
      a[j][i] = 0;
    }
  }
  for (std::size_t i = m - 1; i-- > 0;) {
    if (std::fabs(a[i][i]) <= 1e-100) continue;
    double sum = a[i][m - 1];
    for (std::size_t j = i + 1; j + 1 < m; ++j) sum -= a[i][j] * x[j];
    x[i] = sum / a[i][i];
  }
  for (const TRow& row : a) {
    double unknowns = 0;
    for (std::size_t c = 0; c + 1 < m; ++c) unknowns += std::fabs(row[c]);
    if (unknowns < 1e-10 && std::fabs(row[m - 1]) > 1e-10) return 1;
  }
  return 0;
}

// Row k repeats row j: the same zero pattern (constant included) and entries
// in one ratio.
bool IsMultiple(const TRow& j, const TRow& k) {
  double ratio = 0;
  bool first = true;
  for (std::size_t c = 0; c < j.size(); ++c) {
    if ((j[c] == 0) != (k[c] == 0)) return false;
    if (first && j[c] != 0) {
      ratio = j[c] / k[c];
      first = false;
    }
  }
  for (std::size_t c = 0; c < j.size(); ++c)
    if (!(std::fabs(j[c] - ratio * k[c]) <= 1e-10 * std::fabs(ratio))) return false;
  return true;
}

// The lines naming the equations of a failed solve: path, then the terms with
// their values and the constant.
void PrintEquations(const TSystem& system) {
  if (!PrintF) return;
  for (const TEquationData* equation : system.Equations) {
    std::string line = "? " + (equation->Owner ? equation->Owner->GetPath() : std::string()) + " << ";
    std::size_t p = 0;
    const std::vector<double>& c = equation->Coefficients;
    for (std::size_t t = 0; t < equation->Terms.size(); ++t) {
      const TValData* unknown = TermVariable(*equation, equation->Terms[t]);
      const double coefficient = p < c.size() ? c[p] : 0.0;
      p += 1 + (unknown ? static_cast<std::size_t>(std::max<int>(unknown->DimCount, 0)) : 0);
      const std::string name = unknown ? unknown->VariableName() : std::string();
      if (t == 0)
        line += NumberText(coefficient) + "*" + name;
      else
        line += (coefficient < 0 ? "-" : "+") + NumberText(std::fabs(coefficient)) + "*" + name;
    }
    line += " = " + NumberText(p < c.size() ? c[p] : 0.0) + " >>";
    PrintF->AddLine(line);
  }
}

void Solve(TSystem& system, TObj* starter) {
  std::vector<TValData*>& unknowns = system.Unknowns;
  std::vector<std::size_t> base(unknowns.size());
  std::size_t columns = 0;
  for (std::size_t u = 0; u < unknowns.size(); ++u) {
    unknowns[u]->Flags &= static_cast<std::uint8_t>(~kVarVisited);
    unknowns[u]->SolverIndex = static_cast<std::uint32_t>(u);
    base[u] = columns;
    columns += static_cast<std::size_t>(std::max(unknowns[u]->Count, 1));
  }
  const std::size_t m = columns + 1;
  const std::size_t rowRoom = system.Equations.size() + columns + 2;
  if (columns == 0 || rowRoom * m > kMaxCells) {
    if (ProgF) ProgF->ReportRunTimeError(nullptr, starter, kRunErrorEquation, kEquationText);
    return;
  }

  std::vector<bool> used(columns, false);
  std::vector<TRow> rows;
  for (const TEquationData* equation : system.Equations) {
    TRow row(m, 0.0);
    const std::vector<double>& c = equation->Coefficients;
    std::size_t p = 0;
    for (std::uint32_t term : equation->Terms) {
      TValData* unknown = TermVariable(*equation, term);
      const int dims = unknown ? std::clamp<int>(unknown->DimCount, 0, 4) : 0;
      const double coefficient = p < c.size() ? c[p] : 0.0;
      ++p;
      // The element of the term: its subscripts in the variable's row-major layout.
      std::int64_t element = 0;
      for (int d = 0; d < dims; ++d, ++p) {
        const std::int32_t size = std::max(unknown->Dims[static_cast<std::size_t>(d)], 1);
        double s = p < c.size() ? std::trunc(c[p]) : 0.0;
        if (!(s >= 0)) s = 0;
        if (s > size - 1) s = size - 1;
        element = element * size + static_cast<std::int64_t>(s);
      }
      if (!unknown || !(unknown->Flags & kVarUnknown)) continue;
      element = std::clamp<std::int64_t>(element, 0, std::max(unknown->Count, 1) - 1);
      const std::size_t column = base[unknown->SolverIndex] + static_cast<std::size_t>(element);
      used[column] = true;
      row[column] += coefficient;
    }
    row[m - 1] = p < c.size() ? c[p] : 0.0;
    rows.push_back(std::move(row));
  }
  for (std::size_t k = 1; k < rows.size();) {
    bool repeated = false;
    for (std::size_t j = 0; j < k && !repeated; ++j) repeated = IsMultiple(rows[j], rows[k]);
    if (repeated)
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
    else
      ++k;
  }
  for (std::size_t col = 0; col < columns; ++col) {
    if (std::any_of(rows.begin(), rows.end(), [col](const TRow& row) { return row[col] != 0; })) continue;
    TRow row(m, 0.0);
    row[col] = 1;
    rows.push_back(std::move(row));
  }

  std::vector<double> x;
  std::vector<TRow> work = rows;
  int result = GaussSolve(work, m, x);
  if (result != 0) {
    // Pin one column at a time to 0, the one whose value is smallest first.
    std::vector<std::size_t> order(columns);
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> magnitude(columns);
    for (std::size_t u = 0; u < unknowns.size(); ++u)
      for (std::int32_t e = 0; e < unknowns[u]->Count; ++e)
        magnitude[base[u] + static_cast<std::size_t>(e)] = std::fabs(unknowns[u]->RealAt(e));
    std::stable_sort(order.begin(), order.end(),
                     [&magnitude](std::size_t a, std::size_t b) { return magnitude[a] < magnitude[b]; });
    for (std::size_t col : order) {
      work = rows;
      TRow pin(m, 0.0);
      pin[col] = 1;
      work.push_back(std::move(pin));
      result = GaussSolve(work, m, x);
      if (result == 0) break;
    }
  }
  if (result != 0) {
    if (ExecDM && !ExecDM->ShowsArithmeticErrors()) return;
    PrintEquations(system);
    if (ProgF)
      ProgF->ReportRunTimeError(nullptr, starter, kRunErrorEquation, result < 0 ? kTooFewText : kContradictionText);
    return;
  }

  std::vector<TValData*> changed;
  for (std::size_t u = 0; u < unknowns.size(); ++u) {
    TValData* unknown = unknowns[u];
    bool any = false;
    for (std::int32_t e = 0; e < unknown->Count; ++e) {
      const std::size_t column = base[u] + static_cast<std::size_t>(e);
      if (used[column]) any = unknown->StoreReal(unknown->Values, e, x[column]) || any;
    }
    if (any) changed.push_back(unknown);
  }
  for (TValData* unknown : changed) unknown->NotifyChanged(kCauseSolved);
}

}  // namespace

void SolvePartEquations(TEquationData* equation, const std::vector<double>* values) {
  if (values) {
    const std::size_t n = std::min(values->size(), equation->Coefficients.size());
    std::copy_n(values->begin(), n, equation->Coefficients.begin());
  }
  equation->Fresh = true;
  if (equation->InSolve) return;
  TSystem system;
  Collect(equation, system);
  for (TValData* unknown : system.Unknowns) unknown->Flags &= static_cast<std::uint8_t>(~kVarVisited);
  Solve(system, equation->Owner);
  for (TEquationData* gathered : system.Equations) {
    gathered->InSolve = false;
    gathered->Fresh = false;
  }
  equation->InSolve = false;
  equation->Fresh = false;
}
