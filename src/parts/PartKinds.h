#pragma once

// Registers the type data of the kinds this layer owns (image, pen, paint,
// figure, text, table, executable, illustration, tool and shape parts) with
// the part tree. Called once at start-up, before the first board is read;
// calling it again changes nothing.
void RegisterPartKinds();
