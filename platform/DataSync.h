#pragma once
// Keeping the data folder beyond the program's life where the device does not do it by itself.
//
// On a desktop a file written and synced is on the disk. In a page the data folder lives in the
// page's memory and is copied into the browser's storage (IndexedDB) by the page's loader; a
// commit asks for that copy, which runs in the background and merges with one under way.

namespace plat {

/// After a commit to the data folder: make what it holds outlive a reload or a closed tab.
void persistDataFolder();

}  // namespace plat
