#pragma once

#include <string>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;

// The connector editor of one part. One for the whole process
// (ConnectorEditF()).
class TConnectorEditF : public TPanel {
 public:
  void SetTarget(TObj* part, const std::string& a, const std::string& b, const std::string& c);
  TObjRef TargetPart;
  std::string Texts[3];
};

TConnectorEditF& ConnectorEditF();

// Command 35: the editor on the part, with the change hub told before and
// after.
void EditConnector(TObj* part);
