#pragma once

class WindowCatalog;

// Enters this library's windows into the catalog; client/app calls it at start-up.
void RegisterBaseDataWindows(WindowCatalog &catalog);
