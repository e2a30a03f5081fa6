// The default client identifier sent in the greeting until the server
// assigns one: 32 lower-case hexadecimal digits from the application random
// generator, the first four replaced by "DFLT".
#pragma once

// out must have room for 33 bytes; returns out.
char* pelk_make_default_identifier(char* out, int size);
