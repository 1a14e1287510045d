\\ Writes src/engine/ecm/generated/torsion_curves.hpp, the elliptic-curve method's table of curves:
\\   gp -q tools/curves.gp | clang-format --assume-filename=x.hpp > src/engine/ecm/generated/torsion_curves.hpp
\\
\\ Each curve is an Edwards curve x^2 + y^2 = 1 + d x^2 y^2 whose rational
\\ torsion group is Z/2 x Z/8, so that its order modulo every prime of good
\\ reduction is divisible by 16.  For a rational u not in {0, -1, -2}, with
\\   x8 = (u^2 + 2u + 2) / (u^2 - 2),   d = (2 x8^2 - 1) / x8^4,
\\ the point (x8, x8) has order 8 and the torsion is Z/2 x Z/8 (Bernstein,
\\ Birkner, Lange and Peters, "ECM using Edwards curves", Math. Comp. 82
\\ (2013), section 5).  The engine uses each curve through its Montgomery
\\ form B v^2 = w^3 + A w^2 + w, with A = 2(1 + d)/(1 - d) and
\\ B = 4/(1 - d) = A + 2, and needs only a24 = (A + 2)/4 and the
\\ w-coordinate of a point of infinite order.  u runs through the
\\ rationals a/b by increasing max(|a|, b); a curve is kept when it is new,
\\ ellrank finds a point of infinite order on it, and a24 and the point's
\\ w have numerators and denominators below 2^62 (of the points found, the
\\ one with the smallest such w).

default(debugmem, 0);
default(parisize, 400000000);
wanted = 128;
limit = 2^62;
height(q) = max(abs(numerator(q)), denominator(q));

print("// The elliptic-curve method's table of curves with rational torsion");
print("// Z/2 x Z/8, written by tools/curves.gp (which says how they are found);");
print("// do not edit by hand.");
print("//");
print("// Curve i is the Montgomery curve B v^2 = w^3 + A w^2 + w with");
print("// (A + 2)/4 = a24_num / a24_den and B = A + 2, and the point of");
print("// infinite order with w = w_num / w_den.  Its order modulo any prime");
print("// p not dividing a denominator or the discriminant is divisible by 16.");
print("#pragma once");
print("");
print("#include <cstdint>");
print("");
print("namespace fenjie {");
print("");
print("struct rational_curve {");
print("    std::int64_t a24_num;");
print("    std::int64_t a24_den;");
print("    std::int64_t w_num;");
print("    std::int64_t w_den;");
print("};");
print("");
print("inline constexpr rational_curve torsion_curves[] = {");
{
seen = Map(); found = 0;
for (H = 2, oo,
  for (a = -H, H, for (b = 1, H,
    if (max(abs(a), b) != H || gcd(a, b) != 1, next);
    u = a / b;
    if (u == 0 || u == -1 || u == -2, next);
    x8 = (u^2 + 2*u + 2) / (u^2 - 2);
    d = (2*x8^2 - 1) / x8^4;
    if (d == 0 || d == 1, next);
    A = 2*(1 + d) / (1 - d); B = 4 / (1 - d);
    a24 = (A + 2) / 4;
    if (mapisdefined(seen, a24), next);
    mapput(seen, a24, 1);
    if (height(a24) >= limit, next);
    E = ellinit([0, A*B, 0, B^2, 0]);
    if (elltors(E)[2] != [8, 2], next);
    R = iferr(ellrank(E), err, next);
    best = 0;
    for (i = 1, #R[4],
      P = R[4][i];
      if (ellorder(E, P) != 0, next);
      w = P[1] / B;
      if (height(w) < limit && (best == 0 || height(w) < height(best)), best = w));
    if (best == 0, next);
    printf("    {%d, %d, %d, %d},  // u = %s\n", numerator(a24), denominator(a24),
           numerator(best), denominator(best), u);
    found++;
    if (found == wanted, break(3));
  )));
}
print("};");
print("");
print("inline constexpr int torsion_curve_count =");
print("    static_cast<int>(sizeof torsion_curves / sizeof torsion_curves[0]);");
print("");
print("} // namespace fenjie");
quit;
