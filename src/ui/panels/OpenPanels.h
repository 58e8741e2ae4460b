#pragma once

// How many panels or dialogs are being shown modally just now (nested ones
// counted each): other instances may not drop parts while one is open.
int OpenPanelCount();
