// Numbering and writing the part-record tree of the stream "/".

#include <cmath>

#include "model/Obj.h"
#include "model/ProgramFormat.h"
#include "model/EquationData.h"
#include "model/ValData.h"
#include "storage/VFile.h"

namespace {

// Narrows a container size to the 32-bit count the stream stores.
std::int32_t Count(std::size_t n) { return static_cast<std::int32_t>(n); }

// Only an own variable's content is stored with its entry.
bool IsOwnVariable(const TVariableEntry& entry) {
  // An own variable has the own relation, attribute id 0 and a value present; any other entry
  // writes only the number it binds.
  return KeyRelation(entry.Key) == kRelationOwn && KeyAttributeId(entry.Key) == 0 && entry.Value;
}

// The number of the object a variable-list entry binds, -1 for none.
std::int32_t BoundNumber(const TVariableEntry& entry) {
  // A nonzero attribute id binds a part, so the number is that part's ObjectNumber rather than a
  // variable's.
  if (KeyAttributeId(entry.Key) != 0) {
    const TObj* part = entry.Referenced.Get();
    return part ? part->ObjectNumber : -1;
  }
  const TValData* variable = entry.Variable();
  return variable ? variable->Number : -1;
}

}  // namespace

// Numbers depth-first: the part, then its connectors, then its own variables, then each child
// subtree, returning how many numbers were used. For example, first 5 with 2 connectors, 1 own
// variable and no children gives part 5, connectors 6 and 7, variable 8, and returns 4. WriteTree
// writes these numbers and the references to them, so this must run first.
int TObj::NumberObjects(int first) {
  int next = first;
  ObjectNumber = next++;
  for (const auto& connector : Connectors) connector->Number = next++;
  for (TVariableEntry& entry : Variables)
    if (IsOwnVariable(entry)) entry.Value->Number = next++;
  // Each child returns its own count, so next moves past the child's whole subtree.
  for (TObj* child : Children) next += child->NumberObjects(next);
  return next - first;
}

// The counts here tell a reader how many entries WriteTree writes after this record, so they must
// agree with what WriteTree writes.
void TObj::WriteFixedRecord(TVFile& stream) const {
  const std::int32_t pages = PageCount();
  const std::uint8_t kindBytes[4] = {static_cast<std::uint8_t>(Kind), 0, 0, 0};
  stream.Write(kindBytes, 4);
  // Bit 0 is Lock, bit 1 is Local, bit 2 is Clip, and Tag16 fills the upper 16 bits; Lock and Clip
  // with Tag16 3 give 0x00030005.
  const std::uint32_t flags = (Lock ? 1u : 0u) | (Local ? 2u : 0u) | (Clip ? 4u : 0u) | (std::uint32_t{Tag16} << 16);
  stream.WriteInt(static_cast<std::int32_t>(flags));
  stream.WriteInt(Width);
  stream.WriteInt(Height);
  stream.WriteDouble(X);
  stream.WriteDouble(Y);
  const std::uint16_t alphaAndOption[2] = {static_cast<std::uint16_t>(Alpha), KindOption};
  for (std::uint16_t v : alphaAndOption) {
    // Low byte first, whatever the host byte order.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    stream.Write(bytes, 2);
  }
  stream.WriteInt(Count(DataLines.size()));
  stream.WriteDouble(ScaleX);
  stream.WriteDouble(ScaleY);
  stream.WriteDouble(Angle);
  stream.WriteDouble(PagePos);
  stream.WriteInt(pages);
  stream.WriteInt(Count(Connectors.size()));
  stream.WriteInt(Count(Variables.size() * 2));
  stream.WriteInt(Count(Code.size()));
  stream.WriteInt(Count(Constants.size()));
  // The strings of StringPool and DataLines are counted together, since both are written back to
  // back.
  stream.WriteInt(Count(StringPool.size() + DataLines.size()));
  stream.WriteInt(Count(Equations.size()));
  // Each event entry writes three ints: its code, its handler's number and its statement.
  stream.WriteInt(Count(EventTable.size() * 3));
  stream.WriteInt(Count(Children.size()));
  stream.WriteInt(0);
}

// Writes this part and then, after each child's number, the child's whole subtree; only the root
// adds the compile errors. The call also changes state: PagePos values that are NaN become 0, and
// type data is stored first. It always returns 1.
int TObj::WriteTree(TVFile& stream, bool shared) {
  if (std::isnan(PagePos)) PagePos = 0;
  if (TypeData) TypeData->StoreBeforeTreeWrite(shared);

  const bool hasTimes = PageTimes.has_value();
  const bool hasEffects = PageEffects.has_value();
  const std::int32_t pages = PageCount();

  stream.WriteString(Name);
  stream.WriteString(Memo);

  WriteFixedRecord(stream);

  stream.WriteString(Text);
  for (const auto& connector : Connectors) {
    stream.WriteInt(connector->Number);
    connector->WriteToStream(stream);
  }
  stream.WriteString(Source);

  for (const TVariableEntry& entry : Variables) {
    stream.WriteString(entry.Name);
    stream.WriteInt(static_cast<std::int32_t>(entry.Key));
    stream.WriteString(entry.Text);
    const std::int32_t number = BoundNumber(entry);
    stream.WriteInt(number);
    // Only own variables carry their content; a reference, or an entry bound to nothing (-1),
    // writes just the number.
    if (number != -1 && IsOwnVariable(entry)) entry.Value->WriteToStream(stream);
  }

  for (std::int32_t word : Code) stream.WriteInt(word);
  for (double value : Constants) stream.WriteDouble(value);
  for (const std::string& text : StringPool) stream.WriteString(text);
  for (const std::string& line : DataLines) stream.WriteString(line);
  for (const auto& equation : Equations) equation->WriteToStream(stream);
  for (const TEventEntry& entry : EventTable) {
    const TObj* handler = entry.Handler.Get();
    stream.WriteInt(entry.Code);
    // A handler that is gone is written as -1.
    stream.WriteInt(handler ? handler->ObjectNumber : -1);
    stream.WriteInt(entry.Statement);
  }

  WriteSettingsBlock(stream);

  stream.WriteInt((hasTimes ? 1 : 0) | (hasEffects ? 2 : 0));
  // Each page gets one value; pages beyond the stored list are written as 1000 for times and 0 for
  // effects.
  if (hasTimes)
    for (std::int32_t p = 0; p < pages; ++p)
      stream.WriteInt(static_cast<std::size_t>(p) < PageTimes->size() ? (*PageTimes)[static_cast<std::size_t>(p)] : 1000);
  if (hasEffects)
    for (std::int32_t p = 0; p < pages; ++p)
      stream.WriteInt(static_cast<std::int32_t>(
          static_cast<std::size_t>(p) < PageEffects->size() ? (*PageEffects)[static_cast<std::size_t>(p)] : 0));

  for (TObj* child : Children) {
    stream.WriteInt(child->ObjectNumber);
    child->WriteTree(stream, shared);
  }

  for (const TPageEntry& page : Pages) {
    stream.WriteString(page.Text);
    // Only states with a child are counted, so that the count matches the states written below.
    std::int32_t n = 0;
    if (page.States)
      for (const auto& state : *page.States)
        if (state->Child) ++n;
    stream.WriteInt(n);
    if (!page.States) continue;
    for (const auto& state : *page.States) {
      if (!state->Child) continue;
      if (std::isnan(state->PagePos)) state->PagePos = 0;
      stream.WriteInt(state->Child->ObjectNumber);
      const std::uint16_t shorts[2] = {static_cast<std::uint16_t>(state->Alpha),
                                       static_cast<std::uint16_t>(state->TargetPage)};
      for (std::uint16_t v : shorts) {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        stream.Write(bytes, 2);
      }
      for (double v : {state->X, state->Y, state->ScaleX, state->ScaleY, state->Angle, state->PagePos})
        stream.WriteDouble(v);
    }
  }

  // Compile errors are kept for the whole tree, so only the root writes them.
  if (Root == this) {
    stream.WriteInt(Count(CompileErrors.size()));
    for (const TCompileMessage& message : CompileErrors) {
      stream.WriteString(message.Line);
      const TObj* part = message.Part.Get();
      stream.WriteInt(part ? part->ObjectNumber : -1);
    }
  }
  return 1;
}
