#!/usr/bin/perl
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps the screens apart: a screen folder includes only app/, ui/, store/, common/ and itself, and
# no circle of includes between folders passes through two screen folders. And no source keeps a
# name of the old forms (frm..., Form..., Sql...): files are named for what they are. Prints each
# fault.
use strict;
use warnings;
use File::Find;

my $src = shift or die "usage: screen_includes.pl SRC_DIR\n";
my @screens = qw(shell registry clinical chart ledger documents accounting agenda queries tools);
my %screen = map { $_ => 1 } @screens;
my %shared = map { $_ => 1 } qw(app ui store common);
my (%edges, @faults);

find(sub {
    return unless /\.(h|cpp)$/;
    my $rel = substr($File::Find::name, length($src) + 1);
    push @faults, "$rel: a source named after the old forms" if /^(frm|form|sql)/i;
    my ($folder) = $rel =~ m{^([^/]+)/} or return;
    open my $fh, '<', $_ or die "$rel: $!\n";
    while (<$fh>) {
        next unless /^\s*#\s*include\s+"([^"\/]+)\//;
        my $to = $1;
        $edges{$folder}{$to} = 1 if $to ne $folder;
        push @faults, "$rel includes $to/: a screen folder includes only app/, ui/, store/, common/ and its own"
            if $screen{$folder} && $to ne $folder && !$shared{$to};
    }
    close $fh;
}, $src);

sub reaches {
    my ($from, $to) = @_;
    my %seen;
    my @todo = ($from);
    while (defined(my $f = shift @todo)) {
        for my $n (keys %{ $edges{$f} || {} }) {
            return 1 if $n eq $to;
            push @todo, $n unless $seen{$n}++;
        }
    }
    return 0;
}

for my $a (@screens) {
    for my $b (@screens) {
        next unless $a lt $b;
        push @faults, "a circle of includes runs through $a/ and $b/" if reaches($a, $b) && reaches($b, $a);
    }
}
print "$_\n" for sort @faults;
exit(@faults ? 1 : 0);
