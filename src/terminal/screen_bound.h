// The terminal's size as the editor and its libraries see it, and the memory a copy of the
// screen at that size takes.
#pragma once

// Whether memory holds libedit's copies of the screen at the terminal's size now, with room to
// spare: libedit does not survive its allocation failing. Asked before every call that lets
// libedit read the size: it does so as each line starts, and when told of a resize.
bool roomForScreenCopy();
