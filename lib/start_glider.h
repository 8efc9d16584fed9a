/* The client library's only export, for host programs: #include <start_glider.h> and
   build with `pkg-config --cflags --libs glider-config`, or load the library (the
   pkg-config variable `library` names it) and look the function up by name. */
#ifndef GLIDER_START_GLIDER_H
#define GLIDER_START_GLIDER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the whole client on the calling thread, which must be able to own windows and run
   a message loop; returns when the client's message loop ends, with nothing of the client
   left (windows, threads, the web engine's processes). The client runs once per load of
   the library: a second call returns at once; unloaded and loaded again, it runs again. */
void StartGlider(void);

#ifdef __cplusplus
}
#endif

#endif
