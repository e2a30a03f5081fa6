// The one TLS context shared by every socket (made by init_ssl).
#pragma once

typedef struct ssl_ctx_st SSL_CTX;

// Null until init_ssl() succeeded.
SSL_CTX* pelk_ssl_context();

// Formats the oldest queued TLS library error (or, when none is queued, what
// the system call layer says) as "<text> - err code <ssl_error_class>." into
// out, and empties the error queue.
void pelk_ssl_error_line(int ssl_error_class, int saved_errno, char* out, int size);
