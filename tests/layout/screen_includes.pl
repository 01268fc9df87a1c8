#!/usr/bin/perl
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps the layers apart: a screen folder includes only app/, ui/, practice/, store/, common/ and
# itself; common/, store/, practice/ and ui/ include nothing above them (common < store < practice
# < ui < screens < app); no
# circle of includes between folders passes through two screen folders; and no screen opens a
# cursor of its own on the cards, which every screen reaches through the patient record. And no
# source keeps a name of the old forms (frm..., Form..., Sql...): files are named for what they
# are. Prints each fault.
use strict;
use warnings;
use File::Find;

my $src = shift or die "usage: screen_includes.pl SRC_DIR\n";
my @screens = qw(shell registry clinical chart ledger documents accounting agenda queries tools);
my %screen = map { $_ => 1 } @screens;
my %shared = map { $_ => 1 } qw(app ui practice store common);
# What each of the lower layers may include besides itself.
my %below = (common => {}, store => {common => 1}, practice => {common => 1, store => 1},
             ui => {common => 1, store => 1, practice => 1});
my (%edges, @faults);

find(sub {
    return unless /\.(h|cpp)$/;
    my $rel = substr($File::Find::name, length($src) + 1);
    push @faults, "$rel: a source named after the old forms" if /^(frm|form|sql)/i;
    my ($folder) = $rel =~ m{^([^/]+)/} or return;
    open my $fh, '<', $_ or die "$rel: $!\n";
    while (<$fh>) {
        push @faults, "$rel opens a cursor of its own on Pazienti: bind to the patient record"
            if $screen{$folder} && /setRecordSource\(QStringLiteral\("Pazienti"\)/;
        next unless /^\s*#\s*include\s+"([^"\/]+)\//;
        my $to = $1;
        $edges{$folder}{$to} = 1 if $to ne $folder;
        push @faults, "$rel includes $to/: a screen folder includes only app/, ui/, practice/, store/, common/ and its own"
            if $screen{$folder} && $to ne $folder && !$shared{$to};
        push @faults, "$rel includes $to/, a layer above its own"
            if $below{$folder} && $to ne $folder && !$below{$folder}{$to};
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
