/* Export of the public C interface.
 *
 * The core is built with hidden visibility: only what these headers declare
 * between DVX_EXPORTS_BEGIN and DVX_EXPORTS_END is exported by the program
 * (and by the test programs that load add-ons), so that add-on libraries
 * resolve these functions against it and nothing else of the core is
 * visible from outside. For an add-on the two macros change nothing. */
#ifndef DRAVEX_EXPORT_H
#define DRAVEX_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define DVX_EXPORTS_BEGIN _Pragma("GCC visibility push(default)")
#define DVX_EXPORTS_END _Pragma("GCC visibility pop")
#else
#define DVX_EXPORTS_BEGIN
#define DVX_EXPORTS_END
#endif

#endif /* DRAVEX_EXPORT_H */
