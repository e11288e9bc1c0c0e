#pragma once

// The built-in texts of every text key. Each builder adds its table with TLanguage::AddPair under
// its own code and then puts the current code back; the English one runs first.

// The default table: the English texts, with separator lines ("=") between the groups of keys.
void AddDefaultTexts();
// The table "ru": the Russian texts, in the same key order, without separators.
void AddRussianTexts();
