// SPDX-License-Identifier: GPL-3.0-or-later

// Two workstations on one appointment book.
