// Connector records come from board files, clipboard and shared boards.
// Input: a sequence of (int32 number, connector record) as the part reader
// hands them over, spread over four sibling parts; then one record read
// without a table, resolved among the siblings. Links must stay mutual and
// every connector must be freed once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ConnectorFuzzing.h"
#include "FuzzedStream.h"
#include "model/Connector.h"
#include "model/Obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVFile& stream = FuzzedStream(data, size);
  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* parts[4];
  for (TObj*& part : parts) part = new TObj(root.get(), "p", kKindControl, 0);
  {
    TConnectorTable table;
    for (int i = 0; i < 64 && stream.Size() - stream.Position >= 4; ++i) {
      std::int32_t number = 0;
      stream.ReadInt(number);
      TObj* owner = parts[i % 4];
      std::unique_ptr<TConnector> c = table.Claim(number, owner);
      if (!c) break;
      const bool ok = c->ReadList(stream, &table);
      owner->Connectors.push_back(std::move(c));
      if (!ok) break;
    }
  }
  root->PruneConnectorLinks();
  CheckMutual(*root);
  for (TObj* part : parts) {
    for (const auto& c : part->Connectors) {
      TVFile out(FuzzScratch(), "*out");
      out.Clear();
      const int n = c->WriteToStream(out);
      if (out.Size() != TConnector::kRecordSize + 4 * n) std::abort();
    }
  }
  auto loose = std::make_unique<TConnector>();
  loose->Owner = parts[0];
  parts[0]->Connectors.push_back(std::move(loose));
  stream.Seek(std::min<std::int32_t>(stream.Size(), 8));
  parts[0]->Connectors.back()->ReadList(stream, nullptr);
  CheckMutual(*root);
  delete parts[1];
  CheckMutual(*root);
  return 0;
}
