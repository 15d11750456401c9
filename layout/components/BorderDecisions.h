// Deciding which border segments of a ruled table are drawn.
//
//   tb_pair_ex, ov_pair, tb_ex_frm        pixel tests on the table and on objects over it
//   ebd_outfrm                            where the outer frame runs along a column or row
//   ebd_strong, ebd_onrl                  clear cases; each border judged as a whole
//   ebd_onrl2                             short gaps of a mostly drawn border filled
//   ebd_vnearl, get_ofrline               of two borders side by side, one frame line
//   ebd_expand, ebd_fill_or_rm            runs of drawn places extended to crossings or trimmed
//   ebd_find_c, ebd_find_a, chk_cross     crossings and places of a given state
//   ebd_sdotl                             dotted separators between crossings
//   mbd_onfrmchild                        borders crossed by frames nested in a cell
//
// L is the list of the border decided, k its index, O the other list; place j of border k
// lies between O's borders j - 1 and j, and the crossing at place j is O's border j.
#pragma once
#include <cstdint>

#include "RuledTables.h"

int tb_pair_ex(const rectblock* c, int x0, int y0, int x1, int y1);
int ov_pair(int tag, const rectblock* c, int a, int b, int lo, int d, int hi);
int tb_ex_frm(int side, cpform* f, int c, int r);
void ebd_outfrm(cpform* f, const rl_list* list, int i, int end);
int ebd_strong(uint16_t& word);
void ebd_onrl(cpform* f, rl_list* L, rl_list* O, int k);
void ebd_onrl2(cpform* f, rl_list* L, rl_list* O, int k);
void ebd_vnearl(cpform* f, rl_list* L, rl_list* O, int k);
void ebd_expand(cpform* f, rl_list* L, rl_list* O, int k);
int ebd_fill_or_rm(cpform* f, rl_list* O, int a0, int a1, int g0, int g1, rl_list* L, int k, int flag);
int get_ofrline(cpform* f, const rl_list* L, int* start, int* end, int k);
void ebd_sdotl(cpform* f, rl_list* L, rl_list* O, int k);
int chk_cross(cpform* f, const rl_list* L, int k, int j);
int ebd_find_c(cpform* f, const rl_list* O, int first, int last, const rl_list* L, int k, int direction);
int ebd_find_a(cpform* f, const rl_list* O, int first, int last, const rl_list* L, int k, uint16_t state, int direction);
void mbd_onfrmchild(cpform* f, rectblock* cell);
