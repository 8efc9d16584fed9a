// Compiled as forms/ code: toolkit headers belong to the platform's drivers only.
#include <gtk/gtk.h>
