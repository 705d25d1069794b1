#pragma once

// An installed Mazurel lies in a folder its users cannot write
// (/usr/lib/mazurel), with the marker file "user-folder" beside it. Its
// launcher starts it in the user's own folder, which then also takes the
// program folder's part: li.ini is written there, and the launcher links the
// skin folder and Tamsor into it. Anywhere else (a build folder, a copied
// program folder) nothing changes.
void UseWorkingFolderWhenInstalled();
