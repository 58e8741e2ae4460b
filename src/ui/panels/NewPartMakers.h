#pragma once

// Registers the forms with which the engine makes new sound, table and
// captured parts (board/NewPartForms.h); Uninstall takes them back.
void InstallNewPartForms();
void UninstallNewPartForms();
