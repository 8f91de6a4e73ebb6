#pragma once
// The guard every front end calls first: a process started with standard descriptor 0, 1 or 2
// closed (a careless cron line, a service manager, a desktop program without a console) would
// hand the first file it opens one of those numbers, and the log or a message written to
// stdout or stderr would then land in that file, a legacy table among them.

namespace legacy {

// Opens the null device on every standard descriptor (0, 1, 2) that is closed, before anything
// else is opened. False when one could not be filled; the caller must then end at once without
// opening a file.
bool guardStandardDescriptors();

}  // namespace legacy
