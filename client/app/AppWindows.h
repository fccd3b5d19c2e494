#pragma once

class WindowCatalog;

// The graphic menu itself.
void RegisterAppWindows(WindowCatalog &catalog);
// Every library's windows, then the graphic menu: what the program registers at start.
void RegisterAllWindows(WindowCatalog &catalog);
