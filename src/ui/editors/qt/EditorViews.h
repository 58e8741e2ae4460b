#pragma once

// Installs the views of the part editors (the colour dialog, the connector editor, the record
// script editor, the windows of the text editors).
void RegisterEditorViews();
