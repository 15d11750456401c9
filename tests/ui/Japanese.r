# The system's language read as Japanese: the regional paper sizes.
resource 'STR#' 17000 "language" { "Japanese" }
