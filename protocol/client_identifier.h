// The default client identifier sent in the greeting until the server
// assigns one: 32 lower-case hexadecimal digits from the application random
// generator, the first four replaced by "DFLT".
#pragma once

// out must have room for 33 bytes; returns out.
char* pelk_make_default_identifier(char* out, int size);

// The greeting line (without its line end): "_Tarnlink ", the identifier,
// " ", the version. The identifier comes from the server or the per-user
// store, so it is made to stay one word of the line: at most 33 characters,
// each byte outside '!'..'~' shown as '.'. Returns out (cut to size).
char* pelk_format_greeting(char* out, int size, const char* identifier, const char* version);
