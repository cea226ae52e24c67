#!/usr/bin/perl
# Writes grammar_tokens.txt: the matches of the three sum-formula
# expressions over a set of texts, as Perl's while (/RE/g) finds them (after
# an empty match, the next match at the same place must not be empty).
# Run by hand: perl make_grammar_tokens.pl > grammar_tokens.txt
# Lines: "T <kind> <text>", then per match "M <start> <group 1> ... <group N>",
# tab-separated; a group that did not take part is written empty.
use strict;
use warnings;

my %expressions = (
    1 => q{(\()|((\))(\d{0,}\.{0,1}\d{0,}))|(\[)|((\])(\d{0,}\.{0,1}\d{0,}))|((\^\d{1,}){0,1}([\*,\#,\',\`,\@]{0,1}[A-Z][a-z]{0,1})(\d{0,}\.{0,1}\d{0,}))|((_[^_;<>\{\}]*?;)(\d{0,}\.{0,1}\d{0,}))|((\:[A-Z, a-z])(\d{0,}\.{0,1}\d{0,}))|((<.*?>)(\d{0,}\.{0,1}\d{0,}))|((\{[^_;<>\{\}]*?\}){0,1}(\d{0,}\.{0,1}\d{0,}))|((\^\d{1,}[+-]){0,1})},
    2 => q{(\()|((\))(\d{0,}\.{0,1}\d{0,}))|(\[)|((\])(\d{0,}\.{0,1}\d{0,}))|(([A-Z, a-z])(\d{0,}\.{0,1}\d{0,}))|((\^\d{1,}[+-]){0,1})},
    3 => q{(\()|((\))(\d{0,}\.{0,1}\d{0,}))|(\[)|((\])(\d{0,}\.{0,1}\d{0,}))|((_[^_;<>\{\}]*?;)(\d{0,}\.{0,1}\d{0,}))|((\^\d{1,}[+-]){0,1})},
);
my %groups = (1 => 26, 2 => 13, 3 => 13);

my @texts = (
    'C6H12O6', 'C6H12O6^2+', '^1-', '^3-', '^+', 'Ca(OH)2', '(CH3)2CHOH', '((CH3)2)2', '^13C2H6', '*C2',
    '(C2', 'C]2', '[[C]]', 'C)2(', '[C2H4', '[C2H4]3', '2H2O', 'Cx2', 'H2O.5', 'C.', 'X<0.5C0.5N>2',
    'C{13,1}6', 'C{1;3}2', ':A2', '_Ac;3', '_Ac;OH', 'ACD', 'A2C', 'a,b', '12', '_Ac;_Gly;2', 'Fe2(SO4)3',
    'C{12,9;13,1}', 'NaCl', '#C@H\'N`O,S', '^99999999999+',
);

for my $kind (1, 2, 3) {
    my $re = qr/$expressions{$kind}/;
    for my $text (@texts) {
        print "T\t$kind\t$text\n";
        my $s = $text;
        while ($s =~ /$re/g) {
            my @g = ($-[0]);
            for my $i (1 .. $groups{$kind}) {
                my $v = $-[$i];
                push @g, defined $v ? substr($s, $-[$i], $+[$i] - $-[$i]) : '';
            }
            print join("\t", 'M', @g), "\n";
        }
    }
}
