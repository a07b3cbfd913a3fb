/*
 * Holds the one list of cairo functions from which both the table of pointers and the code that
 * fills it are generated. CairoLibrary expands the list into one pointer per name, and the loader
 * expands it again to bind each pointer by that name, so the two cannot drift apart. A function
 * the renderer newly needs is added to the list and nowhere else; a name the library does not
 * export makes the load fail. load_cairo must have succeeded before a pointer taken from cairo_api
 * is called.
 */
#pragma once
// cairo opened at the first SVG drawn, not at every program start: it and the libraries behind it
// (pixman, Xrender) cost a GUI start their relocations, and few pictures are SVG.

#include <cairo.h>

#include "core/error.hpp"

namespace brivanta::image {

// Every cairo function the SVG renderer calls.
#define BRIVANTA_CAIRO_FUNCTIONS(X)                                                                \
    X(cairo_arc)                                                                                   \
    X(cairo_arc_negative)                                                                          \
    X(cairo_clip)                                                                                  \
    X(cairo_close_path)                                                                            \
    X(cairo_create)                                                                                \
    X(cairo_curve_to)                                                                              \
    X(cairo_destroy)                                                                               \
    X(cairo_fill_preserve)                                                                         \
    X(cairo_format_stride_for_width)                                                               \
    X(cairo_get_matrix)                                                                            \
    X(cairo_identity_matrix)                                                                       \
    X(cairo_image_surface_create_for_data)                                                         \
    X(cairo_line_to)                                                                               \
    X(cairo_matrix_init)                                                                           \
    X(cairo_matrix_init_identity)                                                                  \
    X(cairo_matrix_invert)                                                                         \
    X(cairo_move_to)                                                                               \
    X(cairo_new_path)                                                                              \
    X(cairo_new_sub_path)                                                                          \
    X(cairo_paint_with_alpha)                                                                      \
    X(cairo_path_extents)                                                                          \
    X(cairo_pattern_add_color_stop_rgba)                                                           \
    X(cairo_pattern_create_linear)                                                                 \
    X(cairo_pattern_create_radial)                                                                 \
    X(cairo_pattern_destroy)                                                                       \
    X(cairo_pattern_set_extend)                                                                    \
    X(cairo_pattern_set_matrix)                                                                    \
    X(cairo_pop_group_to_source)                                                                   \
    X(cairo_push_group)                                                                            \
    X(cairo_recording_surface_create)                                                              \
    X(cairo_rectangle)                                                                             \
    X(cairo_restore)                                                                               \
    X(cairo_rotate)                                                                                \
    X(cairo_save)                                                                                  \
    X(cairo_scale)                                                                                 \
    X(cairo_set_fill_rule)                                                                         \
    X(cairo_set_line_cap)                                                                          \
    X(cairo_set_line_join)                                                                         \
    X(cairo_set_line_width)                                                                        \
    X(cairo_set_matrix)                                                                            \
    X(cairo_set_miter_limit)                                                                       \
    X(cairo_set_source)                                                                            \
    X(cairo_set_source_rgba)                                                                       \
    X(cairo_status)                                                                                \
    X(cairo_stroke_extents)                                                                        \
    X(cairo_stroke_preserve)                                                                       \
    X(cairo_surface_destroy)                                                                       \
    X(cairo_surface_flush)                                                                         \
    X(cairo_surface_status)                                                                        \
    X(cairo_transform)                                                                             \
    X(cairo_translate)                                                                             \
    X(cairo_user_to_device)

// The functions, each of its own declared type.
struct CairoLibrary {
// Takes the exact pointer type from the declaration in cairo.h, so a call through the table is
// checked like a direct one: X(cairo_arc) becomes a member cairo_arc of the type of &::cairo_arc.
// The leading colons are needed because the member has the same name as the global function.
// decltype does not evaluate its operand, so naming the function here does not make the program
// link against cairo. A pointer is null until the loader binds it, which is why a default-made
// table must not be called through.
#define BRIVANTA_CAIRO_SLOT(name) decltype(&::name) name = nullptr;
    BRIVANTA_CAIRO_FUNCTIONS(BRIVANTA_CAIRO_SLOT)
#undef BRIVANTA_CAIRO_SLOT
};

// Loads cairo once per process (later calls give the first call's answer); the error says which
// library or function is missing.
core::Result<void> load_cairo();

// The functions once load_cairo() has succeeded. Every surface and context of the renderer is
// made after that, so code holding one may call them.
const CairoLibrary& cairo_api();

} // namespace brivanta::image
