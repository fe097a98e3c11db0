#pragma once
// Settings of the game's build that are not data files.

// The password of the game's zip archives, set on the repository at start-up and handed to the
// language selector. Our own data ships unencrypted, so it is empty unless a build that reads
// encrypted archives passes it in (-DKES_ARCHIVE_PASSWORD="...").
#ifndef KES_ARCHIVE_PASSWORD
#define KES_ARCHIVE_PASSWORD ""
#endif

inline constexpr const char kArchivePassword[] = KES_ARCHIVE_PASSWORD;
