#pragma once

// The type under which a part dragged out of a board names its exchange file
// and instance, so that another board can take the part itself.
inline constexpr const char* kExchangeMimeType = "application/x-tarmola-exchange";
