// Direction of a vector on screen as compass degrees for the automap.
#pragma once

// 0 to 360 inclusive; 90 for the null vector. (1, 1) is 45, (-1, 1) is 135,
// (-1, -1) is 225 and (1, -1) is 315.
int compass_angle(int dx, int dy);
