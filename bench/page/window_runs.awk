# Every run's value of each figure, smallest first, a column for each subject
# of `order`: the distributions behind the medians.
END {
  n = split(order, subject, " ")
  line = "| runs, smallest first |"; for (s = 1; s <= n; s++) line = line " " subject[s] " |"; print line
  line = "|---|";                    for (s = 1; s <= n; s++) line = line "---|";            print line
  for (k = 1; k <= nkeys; k++) {
    line = "| " keys[k] " |"
    for (s = 1; s <= n; s++) {
      cell = ""
      if ((subject[s] SUBSEP keys[k]) in values) {
        count = sorted(values[subject[s], keys[k]], v)
        for (i = 1; i <= count; i++) cell = cell (i > 1 ? " " : "") v[i]
      }
      line = line " " cell " |"
    }
    print line
  }
}
