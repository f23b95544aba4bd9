#include "other.as"
trace("after include");
