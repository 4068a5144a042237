#pragma once

// How far a store reaches beyond its own data. The console checks and pictures run a sealed store on
// sample data: it loads no saved account, saves nothing, starts no engine or backfill, prunes no
// download and never waits on a body download; the person's mail, files and servers stay untouched.
enum class StoreReach { full, sealed };
