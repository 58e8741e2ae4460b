// Simultaneous equations: gathering the connected equations, building one
// linear system and solving it by Gaussian elimination.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/Connector.h"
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

// The first connector bound to the variable; none when it is unbound or the
// index no longer names a connector bound to it.
TConnector* FirstConnectorOf(const TValData* variable) {
  if (!variable->Owner || variable->FirstConnector < 0) return nullptr;
  const auto& list = variable->Owner->Connectors;
  const auto i = static_cast<std::size_t>(variable->FirstConnector);
  if (i >= list.size() || list[i]->BoundVariable() != variable) return nullptr;
  return list[i].get();
}

bool Seen(const std::vector<const TConnector*>& visited, const TConnector* c) {
  return std::find(visited.begin(), visited.end(), c) != visited.end();
}

// Walks the links from c: a bound connector gives its variable and goes on
// through its own links; an unbound one passes through the other unbound
// connectors of its part, as a wire joins its ends.
void WalkLinks(const TConnector* c, std::vector<const TConnector*>& visited, std::vector<TValData*>& reached) {
  visited.push_back(c);
  if (TValData* bound = c->BoundVariable()) {
    reached.push_back(bound);
    for (const TConnector* link : c->Links)
      if (!Seen(visited, link)) WalkLinks(link, visited, reached);
    return;
  }
  if (!c->Owner) return;
  for (const auto& other : c->Owner->Connectors) {
    if (other.get() == c || other->IsBound() || other->Links.empty() || Seen(visited, other.get())) continue;
    visited.push_back(other.get());
    for (const TConnector* link : other->Links)
      if (!Seen(visited, link)) WalkLinks(link, visited, reached);
  }
}

// The variables with exactly these flags bound where the links from the
// connector lead, the connector's own variable included. The walk runs no
// statement, so the connector lists stay as they are while it goes.
std::vector<TValData*> LinkedVariables(const TConnector* start, std::uint8_t flags) {
  std::vector<const TConnector*> visited;
  std::vector<TValData*> reached;
  WalkLinks(start, visited, reached);
  std::erase_if(reached, [flags](const TValData* v) { return v->Flags != flags; });
  return reached;
}

void Collect(TEquationData* equation, TSystem& system);

// An unknown joins the system with the equations it occurs in and the
// unknowns that connectors link to it.
void AddUnknown(TValData* unknown, TObj* owner, TSystem& system) {
  if (!(unknown->Flags & kVarUnknown) || (unknown->Flags & kVarVisited)) return;
  unknown->Flags |= kVarVisited;
  system.Unknowns.push_back(unknown);
  if (unknown->Owner) owner = unknown->Owner;
  if (owner) {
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
  if (const TConnector* first = FirstConnectorOf(unknown)) {
    const auto flags = static_cast<std::uint8_t>(unknown->Flags & ~kVarVisited);
    for (TValData* linked : LinkedVariables(first, flags)) AddUnknown(linked, nullptr, system);
  }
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
  for (std::uint32_t term : equation->Terms)
    if (TValData* unknown = TermVariable(*equation, term)) AddUnknown(unknown, equation->Owner, system);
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

constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// An equation as it enters the matrix: each term's column (kNoColumn for a
// variable that is no unknown of the system) and coefficient, and the constant.
struct TTerm {
  std::size_t Column = kNoColumn;
  double Coefficient = 0;
  bool Sum = false;
};
struct TEquationTerms {
  std::vector<TTerm> Terms;
  double Constant = 0;
};

TEquationTerms TermsOf(const TEquationData& equation, const std::vector<TValData*>& unknowns,
                       const std::vector<std::size_t>& base) {
  TEquationTerms out;
  const std::vector<double>& c = equation.Coefficients;
  std::size_t p = 0;
  for (std::uint32_t word : equation.Terms) {
    TValData* unknown = TermVariable(equation, word);
    const int dims = unknown ? std::clamp<int>(unknown->DimCount, 0, 4) : 0;
    TTerm term;
    term.Coefficient = p < c.size() ? c[p] : 0.0;
    term.Sum = (word & kTermSum) != 0;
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
    const std::size_t u = unknown ? unknown->SolverIndex : kNoColumn;
    if (u < unknowns.size() && unknowns[u] == unknown) {
      element = std::clamp<std::int64_t>(element, 0, std::max(unknown->Count, 1) - 1);
      term.Column = base[u] + static_cast<std::size_t>(element);
    }
    out.Terms.push_back(term);
  }
  out.Constant = p < c.size() ? c[p] : 0.0;
  return out;
}

// Unknowns that connectors link and that carry the same flags are one
// quantity: each joins the group of the first of them in the system's order
// (its head). Head[u] is u for a head and for an unknown on its own.
struct TAliasGroups {
  std::vector<std::size_t> Head;
  std::vector<bool> Grouped;  // in a group of two or more
};

TAliasGroups FindAliasGroups(const std::vector<TValData*>& unknowns) {
  const std::size_t n = unknowns.size();
  TAliasGroups groups{std::vector<std::size_t>(n), std::vector<bool>(n, false)};
  std::iota(groups.Head.begin(), groups.Head.end(), std::size_t{0});
  for (std::size_t u = 0; u < n; ++u) {
    if (groups.Head[u] != u) continue;
    const TConnector* first = FirstConnectorOf(unknowns[u]);
    if (!first) continue;
    for (const TValData* linked : LinkedVariables(first, unknowns[u]->Flags)) {
      const std::size_t k = linked->SolverIndex;
      if (k == u || k >= n || unknowns[k] != linked || groups.Head[k] != k || groups.Grouped[k]) continue;
      groups.Head[k] = u;
      groups.Grouped[k] = groups.Grouped[u] = true;
    }
  }
  return groups;
}

void Solve(TSystem& system, TObj* starter) {
  const std::vector<TValData*>& unknowns = system.Unknowns;
  const std::size_t n = unknowns.size();
  std::vector<std::size_t> base(n);
  std::size_t columns = 0;
  for (std::size_t u = 0; u < n; ++u) {
    unknowns[u]->Flags &= static_cast<std::uint8_t>(~kVarVisited);
    unknowns[u]->SolverIndex = static_cast<std::uint32_t>(u);
    base[u] = columns;
    columns += static_cast<std::size_t>(std::max(unknowns[u]->Count, 1));
  }
  const auto refuse = [&] {
    if (ProgF) ProgF->ReportRunTimeError(nullptr, starter, kRunErrorEquation, kEquationText);
  };
  if (columns == 0 || columns > kMaxCells) return refuse();
  const TAliasGroups groups = FindAliasGroups(unknowns);
  std::vector<std::size_t> unknownOf(columns);
  for (std::size_t u = 0; u < n; ++u)
    std::fill_n(unknownOf.begin() + static_cast<std::ptrdiff_t>(base[u]), std::max(unknowns[u]->Count, 1), u);

  std::vector<TEquationTerms> equations;
  std::vector<bool> used(columns, false);
  std::vector<bool> sum(columns, false);
  std::size_t sumTerms = 0;
  for (const TEquationData* equation : system.Equations) {
    equations.push_back(TermsOf(*equation, unknowns, base));
    for (const TTerm& term : equations.back().Terms) {
      if (term.Column == kNoColumn) continue;
      used[term.Column] = true;
      if (term.Sum) {
        sum[term.Column] = true;
        ++sumTerms;
      }
    }
  }

  // Matrix columns: an alias's element shares its head's, unless a sum term
  // addresses it (or the head has no such element).
  std::vector<std::size_t> matrix(columns, kNoColumn);
  std::vector<std::size_t> ownerOf;  // per matrix column, the column it stands for
  for (std::size_t col = 0; col < columns; ++col) {
    const std::size_t u = unknownOf[col];
    const std::size_t head = groups.Head[u];
    if (head != u && !sum[col] && col - base[u] < static_cast<std::size_t>(std::max(unknowns[head]->Count, 1)))
      continue;
    matrix[col] = ownerOf.size();
    ownerOf.push_back(col);
  }
  for (std::size_t col = 0; col < columns; ++col) {
    const std::size_t u = unknownOf[col];
    if (matrix[col] == kNoColumn) matrix[col] = matrix[base[groups.Head[u]] + (col - base[u])];
  }
  const std::size_t k = ownerOf.size();
  const std::size_t m = k + 1;
  if ((equations.size() + sumTerms + k + 2) * m > kMaxCells) return refuse();

  std::vector<TRow> rows;
  for (const TEquationTerms& equation : equations) {
    TRow row(m, 0.0);
    for (const TTerm& term : equation.Terms)
      if (term.Column != kNoColumn) row[matrix[term.Column]] += term.Coefficient;
    row[m - 1] = equation.Constant;
    rows.push_back(std::move(row));
  }
  // Sum terms at a connection: the values that meet there add up to 0; at a
  // connector that joins no other unknown the value is 0.
  std::vector<bool> handled(k, false);
  for (std::size_t col = 0; col < columns; ++col) {
    const std::size_t u = unknownOf[col];
    if (!sum[col] || handled[matrix[col]] || !FirstConnectorOf(unknowns[u])) continue;
    TRow row(m, 0.0);
    const std::size_t element = col - base[u];
    for (std::size_t w = 0; w < n; ++w) {
      const bool member = w == u || (groups.Grouped[u] && groups.Head[w] == groups.Head[u]);
      if (!member || element >= static_cast<std::size_t>(std::max(unknowns[w]->Count, 1))) continue;
      const std::size_t at = matrix[base[w] + element];
      row[at] = 1;
      handled[at] = true;
    }
    rows.push_back(std::move(row));
  }
  for (std::size_t j = 1; j < rows.size();) {
    bool repeated = false;
    for (std::size_t i = 0; i < j && !repeated; ++i) repeated = IsMultiple(rows[i], rows[j]);
    if (repeated)
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(j));
    else
      ++j;
  }
  for (std::size_t col = 0; col < k; ++col) {
    if (std::any_of(rows.begin(), rows.end(), [col](const TRow& row) { return row[col] != 0; })) continue;
    TRow row(m, 0.0);
    row[col] = 1;
    rows.push_back(std::move(row));
  }

  std::vector<double> x;
  std::vector<TRow> work = rows;
  int result = GaussSolve(work, m, x);
  if (result != 0) {
    // Pin one matrix column at a time to 0, the one whose value is smallest
    // first; sum columns are never pinned.
    std::vector<std::size_t> order;
    std::vector<double> magnitude(k);
    for (std::size_t col = 0; col < k; ++col) {
      const std::size_t owner = ownerOf[col];
      if (sum[owner]) continue;
      order.push_back(col);
      const std::size_t u = unknownOf[owner];
      magnitude[col] = std::fabs(unknowns[u]->RealAt(static_cast<std::int32_t>(owner - base[u])));
    }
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
  for (std::size_t u = 0; u < n; ++u) {
    TValData* unknown = unknowns[u];
    bool any = false;
    for (std::int32_t e = 0; e < unknown->Count; ++e) {
      const std::size_t column = base[u] + static_cast<std::size_t>(e);
      if (used[column]) any = unknown->StoreReal(unknown->Values, e, x[matrix[column]]) || any;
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
